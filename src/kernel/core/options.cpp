/*
 * Defines the one shared options record, which starts out all zero.
 */
#include "kernel/core/options.h"

T_CommandLineOptions gOptions;
