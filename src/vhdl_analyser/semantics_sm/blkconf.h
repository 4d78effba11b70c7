// Block configurations: the architecture of a configuration declaration or of a bound component,
// or a block or generate statement inside it (with an index specification for a for-generate),
// with the use clauses and configuration items that apply inside. While one is open, the names
// of the configured architecture and its entity are visible in place of the configuration's own
// context, whose use clauses are applied again.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// At 'for' before an architecture name: the top level of a configuration declaration, or below
// a component configuration (lastDeclaration).
void sem_ParseBlockConfigurationStart(bool inValid = true);
// After the block specification name.
void sem_ParseBlockConfiguration(bool inValid);
// At 'for': one configuration item.
void sem_ParseConfigurationItem(bool inValid);

// The name an item starts with, kept in case it names a block.
void blkconf_RecordBlockName(const std::string &inName, uint32_t inPosition);
// The architecture, block or generate statement the open block configuration configures.
vifNode blkconf_ConfiguredBlock();
