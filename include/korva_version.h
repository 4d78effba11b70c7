/* The release a compiled unit was built for. GetReleaseString joins the tool chain and the three
   numbers; the kernel loads only units whose string equals its own. The unit defines COMPILER as
   the tool chain it was compiled with before it includes this header. */
#ifndef KORVA_VERSION_H
#define KORVA_VERSION_H

#include <stdio.h>

#include "korva/plugin.h"

#ifndef COMPILER
#define COMPILER "gcc"
#endif
#define RELEASE_MAJOR KORVA_RELEASE_MAJOR
#define RELEASE_MINOR KORVA_RELEASE_MINOR
#define TRANS_REVISION_MIXCOMP KORVA_RELEASE_BUILD
#define TRANS_REVISION_VHDL_AMS KORVA_RELEASE_BUILD

#endif
