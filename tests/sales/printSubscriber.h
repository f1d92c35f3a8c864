#pragma once
// The company whose documents the print tests lay out.
#include "protocol/vesk_types.h"

namespace velmora::testing {

inline TSubscriber PrintSubscriber() {
  TSubscriber s;
  s.id = 5;
  s.legalname = "Atelier Morel";
  s.address1 = "4 rue des Lilas";
  s.postalcode = "69003";
  s.town = "Lyon";
  s.phone = "04 78 00 00 00";
  s.company_legal_type = 2;
  s.capital = 7500;
  s.siret = "123 456 789 00012";
  s.vat_num = "FR12123456789";
  s.origin_of_vat = 1;
  return s;
}

}  // namespace velmora::testing
