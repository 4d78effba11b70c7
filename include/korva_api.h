/* The published interface of the kernel library: every name libkorva.so exports is declared
   through this one header, which hosts and plug-ins include. */
#ifndef KORVA_API_H
#define KORVA_API_H

#include "korva/analyses.h"
#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/files.h"
#include "korva/formula.h"
#include "korva/hash.h"
#include "korva/hierarchy.h"
#include "korva/instances.h"
#include "korva/libraries.h"
#include "korva/matching.h"
#include "korva/measures.h"
#include "korva/messages.h"
#include "korva/models.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "korva/plugin.h"
#include "korva/pools.h"
#include "korva/preferences.h"
#include "korva/random.h"
#include "korva/results.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/smallsignal.h"
#include "korva/tolerances.h"
#include "korva/transient.h"
#include "korva/transient_noise.h"
#include "korva/z3av.h"

#endif
