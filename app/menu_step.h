// The menu choice as the main loop calls it: the step in which the user picks a command
// from the menus. It leaves the chosen ActionName in the shell's PendingAction, or returns
// with it empty and MenuActive clear when the user goes back to an open edit.
#pragma once

namespace zantp::app {

class MenuStep {
 public:
  virtual ~MenuStep() = default;
  virtual void menuchoice() = 0;
};

}  // namespace zantp::app
