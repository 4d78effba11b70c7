// The shell's face: the splash screen (also the About box), the tip of the day and the credits
// dialogs of the Help menu.
#pragma once

#include <cstdint>
#include <string>

// Shows the splash screen over the disabled main window; with inAutoClose it goes 3 s after it
// appeared. Nothing in batch mode or while one is shown.
void splash_Show(int16_t inAutoClose);
// Runs the main loop until the splash's time is up or it is clicked, then takes it away and
// enables the main window again. Nothing when none is shown.
void splash_Close();
// The 3-second timer, looked at by every tick of the message loops.
void splash_Tick();

// The next line of etc/tips.txt after the one shown last (user registry "Tips" "LineNumber"),
// the first after the last; the line shown is stored.
std::string tips_NextTip();
// The tip dialog; at start-up only when "Tips" "Show" is not 0.
void tips_Show(int16_t inAtStartup);

// A credits dialog: 452 Scintilla, 453 Tcl, 459 the device models, 539 the integration method.
void credits_Show(int32_t inCommand);
