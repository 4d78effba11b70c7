// VHDL-AMS natures, subnatures and terminals: scalar nature definitions with their reference
// terminals, subnature indications with their tolerances, and the floating-point test that
// natures and quantities share.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The result of the last subnature indication.
struct SubnatureIndicationState {
    vifNode natureMark = kVifNullNode;
    vifNode baseNature = kVifNullNode;
    vifNode constraint = kVifNullNode;
    vifNode tolerance = kVifNullNode;
    uint32_t position = 0;
    bool ok = false;
};

extern SubnatureIndicationState gSubnatureIndication;

// Rules entered at 'nature' and 'subnature'; at the identifier after 'terminal'.
void sem_ParseNatureDecl();
void sem_ParseSubnatureDecl();
void sem_ParseTerminalDecl();
// A terminal interface declaration, at its first identifier: a port of the unit or block;
// generics and parameters may not be terminals.
void sem_ParseInterfaceTerminal();

// subnature_indication ::= name [tolerance string across string through]; the result is in
// gSubnatureIndication.
void sem_ParseSubnatureIndication();
// At 'tolerance': the string expression becomes the pending tolerance of the subtype indication.
void sem_ParseToleranceAspect();

// Whether the type is floating-point or a composite whose scalar subelements all are.
bool sem_IsFloatingComposite(vifNode inType);
