// The designator lists of specifications: ALL, OTHERS or named designators (attribute
// specifications give each an optional signature), and the entity class an attribute
// specification names. Configuration specifications: their component specification, checked
// against the earlier specifications of the region before it waits for the instances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

struct SpecificationDesignator {
    std::string name; // upper case; character literals and operator symbols as written
    uint32_t position = 0;
    vifList signature = kVifEmptyList; // volatile symbol entries, as the signature rule gives
};

struct DesignatorList {
    uint32_t position = 0;
    bool all = false;
    bool others = false;
    std::vector<SpecificationDesignator> designators;
    int16_t entityClass = 0;
    std::string entityClassText;
};

extern DesignatorList gDesignators;

// The current token is 'all', 'others' or the first designator; the caller consumes it.
void sem_BeginDesignatorList();
void sem_AddDesignator();
// The signature read last belongs to the last designator.
void sem_SetDesignatorSignature();
void sem_SetEntityClass();
// The designators and their signatures; the flags and the entity class stay.
void compspe_FreeDesignators();

// A configuration specification after 'for': component specification and binding indication.
void sem_ParseConfigurationSpec();
// Its node, with the placeholder instance that carries the component, in the declarations.
void compspe_BeginConfigurationSpec();
// instantiation_list ':' component_name
void sem_ParseComponentSpecification();
void compspe_AnalyzeComponentSpec(vifList inCandidates, vifNode inNode, int inClass);
// The component a name rule's result denotes, or null after the report (at the position) of
// what it denotes instead; inSource names the caller's rule in the not-implemented failure.
vifNode compspe_DeclaredComponent(vifList inCandidates, vifNode inNode, int inClass,
                                  uint32_t inPosition, const char *inSource);
