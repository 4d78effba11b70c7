// The console of batch runs and of command-line errors.
#pragma once

// Opens the console once until it is released, and prints the banner.
void console_Open();
void console_Release();
