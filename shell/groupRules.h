#pragma once
// Which registered screens each screen group refreshes, in the order they
// are refreshed, and which screens a cleared session hides.
#include <vector>

#include "shell/screenOps.h"

namespace velmora {

const std::vector<ScreenId>& ScreenGroupMembers(ScreenGroup group);
const std::vector<ScreenId>& SubscriberSessionScreens();
const std::vector<ScreenId>& ManagerSessionScreens();

}  // namespace velmora
