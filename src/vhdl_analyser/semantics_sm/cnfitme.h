// Component configurations inside a block configuration: the instances a component
// configuration selects (by label, 'all' or 'others'), its binding, and the double
// configurations against configuration specifications and earlier component configurations.
// Each action takes the validity of the enclosing block configuration: without it the tokens
// are only read.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// After 'for': a new item, 'all' or 'others' when the flags are set.
void cnfitme_BeginItem(bool inAll, bool inOthers);
// After 'for' IDENTIFIER: a component configuration, or a block configuration of a label.
void cnfitme_ParseConfigurationItem(bool inValid);
// At the ':' after the instantiation list.
void cnfitme_ParseComponentConfiguration(bool inValid);
void cnfitme_AnalyzeComponentConfiguration(bool inValid, vifList inCandidates, vifNode inNode,
                                           int inClass);
void cnfitme_CheckBindings(bool inValid);
// 1 when the instance is not yet bound to an entity by a configuration specification.
bool cnfitme_CheckSpecificationBinding(vifNode inInstance, bool inReport, uint32_t inPosition);
// 1 when no component configuration of the current item list configures the instance.
bool cnfitme_CheckOtherConfigurations(vifNode inInstance, bool inReport, uint32_t inPosition);

// The first label of the item, which names the block of a block configuration: its
// declaration, position and name; false when there is none. The labels are emptied.
bool cnfitme_TakeBlockLabel(vifNode &outDeclaration, uint32_t &outPosition, std::string &outName);
