// VHDL-AMS step limit specifications.
#pragma once

// The rule, entered at the first token after 'limit'; it stops on the ';'.
void sem_ParseStepLimitSpec();
