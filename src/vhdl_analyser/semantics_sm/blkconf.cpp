// Block configurations. The architecture form hides the scopes and use clauses open so far
// (raising the search base and the bases of the use stacks), opens the entity's and the
// architecture's regions with their context and use clauses, and applies the configuration's own
// use clauses again; the label form opens the region of the block or generate statement.
#include "vhdl_analyser/semantics_sm/blkconf.h"

#include <utility>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/bindind.h"
#include "vhdl_analyser/semantics_sm/cnfitme.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Working values of the block configuration being read, shared by the parse and analysis steps.
// There is one global copy for all nesting levels, so its values hold only until the next nested
// item is read. What must survive nested items is kept in a local BlockLevel instead.
struct BlockConfigurationState {
    uint32_t blockPosition = 0;
    std::string architectureName;
    uint32_t architectureNamePosition = 0;
    // Set by sem_ParseBlockConfigurationStart and taken by blkconf_Analyze, which clears it, so
    // that a label form nested inside is not read as an architecture form.
    bool architectureSpecified = false;
    // While this is false, the two index analysis functions return at once and write nothing to
    // the level's node, which may be null for a refused level.
    bool indexActive = false;
    // The index was a type mark or a range, which is already a whole range, so a following 'to' or
    // 'downto' is an error.
    bool discreteRangeGiven = false;
    // Set after an index such as (3) and cleared again when 'to' or 'downto' turns that value into
    // the left bound of a range.
    bool singleIndexValue = false;
    vifNode indexLeft = kVifNullNode;
    vifNode parameterRange = kVifNullNode;
};

// Filled by blkconf_RecordBlockName and the set-up before the index specification is read.
BlockConfigurationState gBlockConfiguration;

// What one block configuration opened, closed at its end.
struct BlockLevel {
    // Whether the contents are still analysed. It can turn false after the regions were opened,
    // when a double configuration is found, so it must not decide whether they are closed.
    bool valid = false;
    // Regions were pushed and a node was made current, so blkconf_End has to undo both even if the
    // level was refused later.
    bool opened = false;
    bool architecture = false;
    vifNode node = kVifNullNode;
    // The search base and use stack bases before the level, saved for the architecture form only,
    // since the label form leaves them unchanged.
    int32_t searchBase = 0;
    int32_t useRegionBase = 0;
    int32_t useItemBase = 0;
};

std::string blkconf_Name(vifNode inDeclaration) {
    // An unnamed or null declaration gives an empty string, so callers can put the result straight
    // into messages and unit names.
    if (inDeclaration == kVifNullNode || !vif_HasAttribute(inDeclaration, vifAttr_has_id))
        return std::string();
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

void blkconf_ApplyUseClauses(vifList inList, bool inSkipFirst) {
    bool first = true;
    vif_ForEachElement(inList, [&](vifNode inClause) {
        // The first element counts as the skipped one whatever its kind is, so a leading element
        // that is not a use clause uses up the skip.
        bool skip = first && inSkipFirst;
        first = false;
        if (!skip && vif_KindOf(inClause) == va_use_clause)
            sem_ReapplyUseClause(inClause);
    });
}

// A unit's libraries and use clauses: its context clause, then the use clauses among its
// declarations.
void blkconf_ApplyUnitContext(vifNode inUnit, bool inSkipFirst) {
    vifNode root = vifGet_has_root(inUnit);
    vif_ForEachElement(vifGet_has_referenced_lib_s(root), sem_ReopenContextLibrary);
    blkconf_ApplyUseClauses(vifGet_has_import_s(root), inSkipFirst);
    blkconf_ApplyUseClauses(vifGet_has_decl_s(inUnit), false);
}

// The configuration's own use clauses, from the given level out to its context clause.
void blkconf_RegisterEnclosingUseClauses(vifNode inLevel) {
    // The walk follows the enclosing scope links from the innermost level outwards. If it ends at
    // anything but a configuration declaration, only the use clauses of the block levels passed on
    // the way are applied.
    vifNode level = inLevel;
    while (vif_KindOf(level) == va_block_config) {
        blkconf_ApplyUseClauses(vifGet_has_imported_name_s(level), false);
        level = vifGet_has_enclosing_scope(level);
    }
    if (vif_KindOf(level) != va_configuration_decl)
        return;
    blkconf_ApplyUseClauses(vifGet_has_decl_s(level), false);
    blkconf_ApplyUseClauses(vifGet_has_import_s(vifGet_has_root(level)), false);
}

// The architecture of the entity in the library, loaded; null after the report.
vifNode blkconf_LoadArchitecture(SymbolEntry inLibrary, vifNode inEntity) {
    BlockConfigurationState &state = gBlockConfiguration;
    std::string entity = blkconf_Name(inEntity);
    // Architectures are looked up under a combined name: architecture rtl of entity counter is
    // sought as "rtl/counter".
    std::string unit = state.architectureName + "/" + entity;
    vifNode declaration = kVifNullNode, root = kVifNullNode;
    // An absent name, a failed load and a unit that is not an architecture body all end in the
    // same message. The lookup comes first, so no load is tried for a name the library does not
    // hold.
    if (symtab_Find(inLibrary, unit.c_str()) == kVifNullNode ||
        libact_LoadUnitForName(inLibrary, unit.c_str(), declaration, root) == 0 ||
        vif_KindOf(declaration) != va_architecture_body) {
        msg_Report(SEVERITY_ERROR, state.architectureNamePosition,
                   "Architecture %s of entity %s not found in library %s",
                   state.architectureName.c_str(), entity.c_str(),
                   vif_Text(vifGet_has_simple_name(inLibrary)));
        return kVifNullNode;
    }
    return declaration;
}

void blkconf_NotFullyBound(vifNode inItem) {
    msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(inItem),
               "Illegal block configuration: component(s) must be fully bound to an "
               "entity/architecture");
}

void blkconf_NotSameBinding(vifNode inItem) {
    msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(inItem),
               "Illegal block configuration: components must be fully bound to the same "
               "entity/architecture");
}

// The entity and architecture name a component configuration binds its instances to, from its
// own binding or from the configuration specifications of its instances; false after a report.
bool blkconf_BoundArchitecture(vifNode inItem, vifNode &outEntity, std::string &outArchitecture) {
    // The component configuration's own binding wins as soon as it has an entity. The instances'
    // configuration specifications are consulted only without one.
    vifNode binding = vifGet_has_binding(inItem);
    if (binding != kVifNullNode && vifGet_has_bound_entity(binding) != kVifNullNode) {
        vifNode name = vifGet_has_bound_body_name(binding);
        vifNode body = vifGet_has_bound_body(binding);
        // An entity bound through a configuration, or without any architecture, gives no
        // architecture name to compare with the one in the block specification, so it is refused.
        if (vifGet_has_bound_config(binding) != kVifNullNode ||
            (name == kVifNullNode && body == kVifNullNode)) {
            blkconf_NotFullyBound(inItem);
            return false;
        }
        outEntity = vifGet_has_bound_entity(binding);
        outArchitecture =
            name != kVifNullNode ? vif_Text(vifGet_has_simple_name(name)) : blkconf_Name(body);
        return true;
    }
    vifList instances = vifGet_has_configured_CI_s(inItem);
    // With no own binding and no instances there is nothing to take an architecture from.
    if (vif_FirstElement(instances) == kVifNullNode) {
        blkconf_NotFullyBound(inItem);
        return false;
    }
    bool ok = true;
    bool first = true;
    vif_ForEachElement(instances, [&](vifNode inInstance) {
        // The iteration cannot be left early, so after the first report the remaining instances
        // are passed over and only one error appears.
        if (!ok)
            return;
        vifNode specification = vifGet_has_config_spec(inInstance);
        vifNode primary =
            specification != kVifNullNode ? vifGet_has_binding(specification) : kVifNullNode;
        vifNode name = primary != kVifNullNode ? vifGet_has_bound_body_name(primary) : kVifNullNode;
        // A missing specification and a missing binding both leave the name null, so these cases
        // and a binding through a configuration share one report. The first test also keeps a null
        // primary from being read.
        if (name == kVifNullNode || vifGet_has_bound_config(primary) != kVifNullNode) {
            blkconf_NotFullyBound(inItem);
            ok = false;
            return;
        }
        std::string architecture = vif_Text(vifGet_has_simple_name(name));
        vifNode entity = vifGet_has_bound_entity(primary);
        // The first instance sets the expected pair and each later one must match it. Entities are
        // compared as nodes and architectures by name: with u1 bound to e(rtl) and u2 to e(beh),
        // the second instance is reported.
        if (first) {
            outEntity = entity;
            outArchitecture = architecture;
            first = false;
        } else if (entity != outEntity || architecture != outArchitecture) {
            blkconf_NotSameBinding(inItem);
            ok = false;
        }
    });
    return ok;
}

// The architecture the block specification names, loaded; null after a report (or silently).
vifNode blkconf_ArchitectureOf(bool inTopLevel) {
    AnalysisState &analysis = gAnalysis;
    BlockConfigurationState &state = gBlockConfiguration;
    // Directly inside the configuration declaration the entity is the one being configured, and
    // its architecture is sought in the work library.
    if (inTopLevel)
        return blkconf_LoadArchitecture(analysis.workLibraryEntry,
                                        vifGet_has_entity_name(analysis.currentConstruct));
    // Below the top level an architecture form belongs to the component configuration under
    // construction. Anything else gives null without a message.
    vifNode item = analysis.lastDeclaration;
    if (vif_KindOf(item) != va_component_config)
        return kVifNullNode;
    vifNode entity = kVifNullNode;
    std::string bound;
    if (!blkconf_BoundArchitecture(item, entity, bound))
        return kVifNullNode;
    // The name written in the block specification only confirms the binding; it cannot select
    // another architecture than the bound one.
    if (bound != state.architectureName) {
        msg_Report(SEVERITY_ERROR, state.architectureNamePosition,
                   "Architecture name %s is not the same as bound architecture name %s",
                   state.architectureName.c_str(), bound.c_str());
        return kVifNullNode;
    }
    vifNode architecture = blkconf_LoadArchitecture(bindind_LibraryOf(entity), entity);
    // The loaded body is recorded only in a binding of the component configuration that has an
    // entity of its own. Bindings taken from configuration specifications are left unchanged.
    vifNode binding = vifGet_has_binding(item);
    if (architecture != kVifNullNode && binding != kVifNullNode &&
        vifGet_has_bound_entity(binding) != kVifNullNode)
        vifSet_has_bound_body(binding, architecture);
    return architecture;
}

// The block or generate statement the item's label names; null after a report (or silently).
vifNode blkconf_LabelledBlock() {
    vifNode declaration = kVifNullNode;
    uint32_t position = 0;
    std::string name;
    if (!cnfitme_TakeBlockLabel(declaration, position, name))
        return kVifNullNode;
    gBlockConfiguration.blockPosition = position;
    // A name that is not a label leaves the statement null, which fails the kind test below, so it
    // gets the same message as a label of the wrong kind of statement.
    vifNode statement = vif_KindOf(declaration) == va_label_decl
                            ? vifGet_has_labeled_stm(declaration)
                            : kVifNullNode;
    int kind = vif_KindOf(statement);
    if (kind != va_block_stm && kind != va_generate_stm) {
        msg_Report(SEVERITY_ERROR, position, "Expecting %s label instead of %s", "block",
                   name.c_str());
        return kVifNullNode;
    }
    return statement;
}

// The set-up: the configured block found and its regions opened, or the level refused.
BlockLevel blkconf_Analyze(bool inValid) {
    AnalysisState &analysis = gAnalysis;
    BlockConfigurationState &state = gBlockConfiguration;
    BlockLevel level;
    bool architectureForm = state.architectureSpecified;
    // Cleared before the early return, otherwise a refused architecture form would leave the flag
    // set for the label forms nested in it.
    state.architectureSpecified = false;
    if (!inValid)
        return level;
    state.discreteRangeGiven = false;
    state.singleIndexValue = false;
    bool topLevel = vif_KindOf(analysis.currentConstruct) == va_configuration_decl;
    // Instances whose primary bindings differ cannot share one inner block configuration. Reading
    // the mismatch also clears it, so it is asked for last, and only for an architecture form
    // inside a component configuration.
    if (!topLevel && architectureForm && sem_TakeBindingMismatch()) {
        blkconf_NotSameBinding(analysis.lastDeclaration);
        return level;
    }
    vifNode block = kVifNullNode;
    if (architectureForm) {
        state.blockPosition = state.architectureNamePosition;
        block = blkconf_ArchitectureOf(topLevel);
    } else {
        block = blkconf_LabelledBlock();
    }
    // The level returned here has neither valid nor opened set, so the rest is parsed without
    // analysis and blkconf_End leaves the scopes alone.
    if (block == kVifNullNode)
        return level;
    level.valid = true;
    level.opened = true;
    level.architecture = architectureForm;
    if (architectureForm) {
        // The old bases must be saved before they are raised below, as blkconf_End puts back
        // exactly these values.
        level.searchBase = gScopes.searchBase;
        level.useRegionBase = gScopes.UseRegionStack.base;
        level.useItemBase = gScopes.UseItemStack.base;
        // Raising a base hides the earlier entries without removing them. With the stack top at 7
        // the base becomes 8, so entries up to 7 stay stored but are out of reach until the base
        // is restored.
        gScopes.UseRegionStack.base = gScopes.UseRegionStack.top + 1;
        gScopes.UseItemStack.base = gScopes.UseItemStack.top + 1;
        gScopes.searchBase = gScopes.depth + 1;
        vifNode entity = vifGet_has_entity_name(block);
        // The entity's region goes below the architecture's, so architecture declarations are
        // nested inside those of the entity. The two scopes pushed here are matched by two pops in
        // blkconf_End.
        symtab_PushScope(vifGet_has_id(entity));
        blkconf_ApplyUnitContext(entity, false);
        if (vif_HasAttribute(entity, vifAttr_has_use_clause_s))
            blkconf_ApplyUseClauses(vifGet_has_use_clause_s(entity), false);
        symtab_PushScope(vifGet_has_id(block));
        blkconf_ApplyUnitContext(block, true);
        // currentConstruct is still the enclosing level at this point. The new level's own use
        // clauses follow later in the source and are not part of this walk.
        blkconf_RegisterEnclosingUseClauses(analysis.currentConstruct);
    } else {
        // A block or generate statement lies inside the architecture that is already open, so its
        // region is simply added on top and nothing is hidden.
        symtab_PushScope(vifGet_has_id(vifGet_has_label(block)));
        blkconf_ApplyUseClauses(vifGet_has_decl_s(block), false);
    }
    vifNode node = vif_AllocPermanentNode(va_block_config);
    vifSet_has_srcpos(node, state.blockPosition);
    // This link is the way back: blkconf_End restores currentConstruct from it, and the walk over
    // enclosing use clauses follows it outwards.
    vifSet_has_enclosing_scope(node, analysis.currentConstruct);
    vifSet_has_block(node, block);
    // A configuration declaration and a component configuration each hold a single inner block. A
    // label form joins the item list of the enclosing level, so currentDeclarationList must still
    // be that list here.
    if (topLevel)
        vifSet_has_config(analysis.currentConstruct, node);
    else if (architectureForm)
        vifSet_has_next_level(analysis.lastDeclaration, node);
    else
        vif_Append(analysis.currentDeclarationList, va_CONFIG_ITEM, node);
    analysis.currentConstruct = node;
    level.node = node;
    return level;
}

bool blkconf_IsForGenerate(vifNode inBlock) {
    // Only a 'for' generate has a parameter, so a block statement or an 'if' generate accepts no
    // index.
    return vif_KindOf(inBlock) == va_generate_stm &&
           vif_KindOf(vifGet_has_scheme(inBlock)) == va_for_generation;
}

int blkconf_CheckGenerateIndexName(const BlockLevel &inLevel) {
    BlockConfigurationState &state = gBlockConfiguration;
    // Cleared first, so that each refusal below leaves the index inactive and the expression is
    // parsed without being analysed.
    state.indexActive = false;
    if (!inLevel.valid)
        return MODE_NONE;
    vifNode block = vifGet_has_block(inLevel.node);
    if (!blkconf_IsForGenerate(block)) {
        msg_Report(SEVERITY_ERROR, state.blockPosition,
                   "Illegal indexed or slice name: %s should be the label of a generate "
                   "statement",
                   sem_LabelText(block).c_str());
        return MODE_NONE;
    }
    state.indexActive = true;
    state.parameterRange = vifGet_has_constraint(vifGet_has_scheme(block));
    return MODE_EXPRESSION;
}

int blkconf_CheckGenerateRangeBound(const BlockLevel &inLevel) {
    BlockConfigurationState &state = gBlockConfiguration;
    // A level that is invalid or not a 'for' generate gets no message here, because the check of
    // the first index has dealt with it. Only a bound after a complete range, as in (T to 5) with
    // T a type, is reported.
    if (inLevel.valid && blkconf_IsForGenerate(vifGet_has_block(inLevel.node))) {
        if (!state.discreteRangeGiven) {
            state.indexActive = true;
            return MODE_EXPRESSION;
        }
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Illegal bound in discrete range: expecting an expression of some discrete "
                   "type");
    }
    state.indexActive = false;
    return MODE_NONE;
}

void blkconf_ReportNotIncluded(uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition, "Range is not included inside the range of %s %s",
               "generate parameter", "");
}

void blkconf_RequireStatic(vifNode inValue, uint32_t inPosition) {
    // A null value means the expression analysis gave no result, so no second message is added.
    if (inValue != kVifNullNode && sem_StaticValueOf(inValue) == kVifNullNode)
        msg_Report(SEVERITY_ERROR, inPosition, "Expression must be static");
}

// A range given by a type mark or a range attribute.
void blkconf_SetIndexRange(vifNode ioLevelNode, vifNode inRange, uint32_t inPosition) {
    BlockConfigurationState &state = gBlockConfiguration;
    // Makes blkconf_CheckGenerateRangeBound refuse a 'to' or 'downto' after this range.
    state.discreteRangeGiven = true;
    vifSet_has_index_spec(ioLevelNode, inRange);
    // The flag is read after the call: a result of 0 counts as "not included" only when the
    // comparison was not stopped by a value that is not static.
    if (sem_RangeIsNullOrStatic(inRange, state.parameterRange) == 0 && !sem_ValueNotStatic)
        blkconf_ReportNotIncluded(inPosition);
}

void blkconf_AnalyzeIndexValue(vifNode ioLevelNode, vifList &ioCandidates, vifNode inNode,
                               int inClass, uint32_t inPosition) {
    BlockConfigurationState &state = gBlockConfiguration;
    if (!state.indexActive)
        return;
    switch (inClass) {
    case NAME_DECLARATION: {
        vifNode first = vif_FirstElement(ioCandidates);
        // A type mark stands for its whole range. Any other declaration, such as a constant,
        // leaves the switch and is analysed as an expression.
        if (first != kVifNullNode && vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(first))) {
            vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
            vifSet_is_type(constraint, sem_BaseTypeOf(first));
            vifSet_is_subtype(constraint, first);
            blkconf_SetIndexRange(ioLevelNode, constraint, inPosition);
            return;
        }
        break;
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, inPosition, "Signature is not allowed at this place");
        return;
    case NAME_RANGE:
        blkconf_SetIndexRange(ioLevelNode, inNode, inPosition);
        return;
    case NAME_OVERLOADED:
    case NAME_EXPRESSION:
        break;
    default:
        return;
    }
    // Against the parameter's type: whether the value lies in its range is checked below.
    state.indexLeft = sem_AnalyzeExpressionOfType(ioCandidates, inNode, inClass,
                                                  vifGet_is_type(state.parameterRange));
    // Provisional: the value is stored as the index specification only after the closing
    // parenthesis, when no range has followed it.
    state.singleIndexValue = true;
    blkconf_RequireStatic(state.indexLeft, inPosition);
}

void blkconf_AnalyzeIndexRange(vifNode ioLevelNode, vifList &ioCandidates, vifNode inNode,
                               int inClass, int inDirection, uint32_t inPosition) {
    BlockConfigurationState &state = gBlockConfiguration;
    if (!state.indexActive)
        return;
    vifNode right = sem_AnalyzeExpressionOfType(ioCandidates, inNode, inClass,
                                                vifGet_is_type(state.parameterRange));
    // Cleared before the null test, so that a failed right bound does not let the left value be
    // recorded later as a single index.
    state.singleIndexValue = false;
    vifNode left = state.indexLeft;
    if (left == kVifNullNode || right == kVifNullNode)
        return;
    blkconf_RequireStatic(right, inPosition);
    bool ascending = inDirection == vifEnum::VIF_Direction_Ascending;
    vifNode range = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                     : va_descending_range_constraint);
    vifNode parameter = state.parameterRange;
    // The range takes its type and subtype from the generate parameter, the same type both bounds
    // were analysed against.
    vifSet_is_type(range, vifGet_is_type(parameter));
    vifSet_is_subtype(range, vifGet_is_subtype(parameter));
    vifSet_has_left_bound(range, left);
    vifSet_has_right_bound(range, right);
    vifSet_has_direction(range, inDirection);
    vifSet_has_index_spec(ioLevelNode, range);
    // Without two static bounds the range can be neither tested for being null nor compared with
    // the parameter's range, so it is kept with an unknown null indicator.
    if (sem_StaticValueOf(left) == kVifNullNode || sem_StaticValueOf(right) == kVifNullNode) {
        vifSet_has_evaluation_time(range, vifEnum::Globally_Static_Evaluation);
        vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Unknown);
        return;
    }
    vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
    // The bounds are compared in the order of the direction: 3 to 1 asks 3 <= 1 and is null, while
    // 3 downto 1 asks 1 <= 3 and is not.
    bool notNull = ascending ? sem_StaticLessOrEqual(left, right) != 0
                             : sem_StaticLessOrEqual(right, left) != 0;
    vifSet_has_null_range_indicator(range, notNull ? vifEnum::VIF_Range_Is_Not_Null
                                                   : vifEnum::VIF_Range_Is_Null);
    if (sem_RangeIsNullOrStatic(range, parameter) == 0 && !sem_ValueNotStatic)
        blkconf_ReportNotIncluded(inPosition);
}

// The lowest and highest value an index specification covers, when static.
bool blkconf_Bounds(vifNode inIndex, vifNode &outLow, vifNode &outHigh) {
    if (inIndex == kVifNullNode)
        return false;
    int kind = vif_KindOf(inIndex);
    if (kind == va_ascending_range_constraint || kind == va_descending_range_constraint) {
        if (vifGet_has_evaluation_time(inIndex) != vifEnum::Locally_Static_Evaluation)
            return false;
        outLow = vifGet_has_left_bound(inIndex);
        outHigh = vifGet_has_right_bound(inIndex);
        // For 7 downto 4 the left bound is 7 and the right 4; after the swap low is 4 and high is
        // 7.
        if (kind == va_descending_range_constraint)
            std::swap(outLow, outHigh);
        return true;
    }
    // Other constraints, such as one made from a type mark, have no bounds to read here and count
    // as unknown.
    if (vif_IsMember(va_CONSTRAINT, kind))
        return false;
    // A single value covers just itself, so it is both the low and the high end, and index 3 can
    // be compared with 2 to 5.
    outLow = outHigh = inIndex;
    return sem_StaticValueOf(inIndex) != kVifNullNode;
}

// Whether two index specifications of one generate statement may name a common index.
bool blkconf_IndexSpecsOverlap(vifNode inEarlier, vifNode inLater) {
    // A configuration without an index specification covers the whole statement, so it collides
    // with each other one for the same block.
    if (inEarlier == kVifNullNode || inLater == kVifNullNode)
        return true;
    vifNode earlierLow = kVifNullNode, earlierHigh = kVifNullNode;
    vifNode laterLow = kVifNullNode, laterHigh = kVifNullNode;
    // Unknown bounds count as no overlap, so a conflict is reported only when it can be shown.
    if (!blkconf_Bounds(inEarlier, earlierLow, earlierHigh) ||
        !blkconf_Bounds(inLater, laterLow, laterHigh))
        return false;
    // Two ranges meet when each starts no later than the other ends. 0 to 3 and 3 to 5 share index
    // 3; for 0 to 2 and 3 to 5 the second test, 3 <= 2, fails.
    return sem_StaticLessOrEqual(earlierLow, laterHigh) != 0 &&
           sem_StaticLessOrEqual(laterLow, earlierHigh) != 0;
}

// A block configuration of a generate statement after an index specification, against the
// other items of the enclosing level.
void blkconf_CheckDoubleBlockConfiguration(BlockLevel &ioLevel) {
    BlockConfigurationState &state = gBlockConfiguration;
    if (!ioLevel.valid || ioLevel.architecture)
        return;
    vifNode node = ioLevel.node;
    if (state.singleIndexValue) {
        // Ranges were stored while they were analysed; a single value is stored only here and then
        // tested against the parameter's range.
        vifSet_has_index_spec(node, state.indexLeft);
        if (sem_StaticRangeTest(state.indexLeft, state.parameterRange) == 0 && !sem_ValueNotStatic)
            blkconf_ReportNotIncluded(state.blockPosition);
    }
    vifNode block = vifGet_has_block(node);
    std::string label = sem_LabelText(block);
    vifNode enclosing = vifGet_has_enclosing_scope(node);
    vifNode conflict = kVifNullNode;
    vif_ForEachElement(vifGet_has_next_level_s(enclosing), [&](vifNode inItem) {
        // The set-up has already put the new node into this list, so it must be left out or it
        // would conflict with itself. The first conflict found is kept.
        if (conflict != kVifNullNode || inItem == node)
            return;
        if (vif_KindOf(inItem) == va_component_config) {
            vif_ForEachElement(vifGet_has_configured_CI_s(inItem), [&](vifNode inInstance) {
                // Instances are matched by label text, while block configurations below are
                // matched by the block node they configure.
                if (sem_LabelText(inInstance) == label)
                    conflict = inItem;
            });
        } else if (vif_KindOf(inItem) == va_block_config && vifGet_has_block(inItem) == block &&
                   blkconf_IndexSpecsOverlap(vifGet_has_index_spec(inItem),
                                             vifGet_has_index_spec(node))) {
            conflict = inItem;
        }
    });
    if (conflict == kVifNullNode)
        return;
    // The contents are now read without analysis, but opened stays set, so blkconf_End still
    // closes the regions and restores the enclosing level.
    ioLevel.valid = false;
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, state.blockPosition, "Double configuration of %s %s", "block",
               label.c_str());
    msg_SemanticError(conflict, "%s %s was already bound", "block", label.c_str());
    msg_EndGroup();
}

void blkconf_ParseIndexSpecification(BlockLevel &ioLevel) {
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    uint32_t position = lex_TokenPosition();
    // Must run before the expression is parsed: the class it returns tells the parser whether to
    // analyse, and it sets the parameter range the value is checked against.
    int modeClass = blkconf_CheckGenerateIndexName(ioLevel);
    sem_ParseExpression(candidates, node, modeClass);
    blkconf_AnalyzeIndexValue(ioLevel.node, candidates, node, modeClass, position);
    sem_FreeScratchList(candidates);
    if (lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO) {
        int direction = lex_TokenCode == TOKEN_TO ? vifEnum::VIF_Direction_Ascending
                                                  : vifEnum::VIF_Direction_Descending;
        lex_NextToken();
        position = lex_TokenPosition();
        candidates = sem_NewScratchList();
        node = kVifNullNode;
        modeClass = blkconf_CheckGenerateRangeBound(ioLevel);
        sem_ParseExpression(candidates, node, modeClass);
        blkconf_AnalyzeIndexRange(ioLevel.node, candidates, node, modeClass, direction, position);
        sem_FreeScratchList(candidates);
    }
    sem_Require(TOKEN_RIGHT_PAREN);
    // Left until after the closing parenthesis, because only then is it settled whether the index
    // is a single value or a range.
    blkconf_CheckDoubleBlockConfiguration(ioLevel);
}

// The use clauses of the level, into its imported names; read without analysis when refused.
void blkconf_ParseUseClauses(const BlockLevel &inLevel) {
    AnalysisState &analysis = gAnalysis;
    if (inLevel.valid) {
        vifList clauses = vif_NewList(va_use_clause);
        vifSet_has_imported_name_s(inLevel.node, clauses);
        // Redirects the clauses read below into the level's own list. The item list, or
        // blkconf_End for an enclosing block level, replaces it afterwards.
        analysis.currentDeclarationList = clauses;
    }
    while (lex_TokenCode == TOKEN_USE) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        // A refused level's clauses go to no list.
        if (!inLevel.valid)
            analysis.currentDeclarationList = kVifEmptyList;
        sem_ParseUseClauseNames();
        sem_Expect(TOKEN_SEMICOLON);
        lex_NextToken();
    }
}

void blkconf_End(const BlockLevel &inLevel) {
    AnalysisState &analysis = gAnalysis;
    // Tests opened and not valid, since a level refused as a double configuration still has its
    // regions on the scope stack.
    if (!inLevel.opened)
        return;
    symtab_PopConstructlessScope();
    // The architecture form pushed a second region, the entity's, and raised the bases; the label
    // form did neither.
    if (inLevel.architecture) {
        symtab_PopConstructlessScope();
        gScopes.searchBase = inLevel.searchBase;
        gScopes.UseRegionStack.base = inLevel.useRegionBase;
        gScopes.UseItemStack.base = inLevel.useItemBase;
    }
    vifNode node = inLevel.node;
    vifSet_has_end_srcpos(node, lex_TokenPosition());
    vifNode enclosing = vifGet_has_enclosing_scope(node);
    analysis.currentConstruct = enclosing;
    // Reading this level redirected the list, so the parent's item list is put back and the next
    // sibling item lands in the right place.
    if (vif_KindOf(enclosing) == va_block_config)
        analysis.currentDeclarationList = vifGet_has_next_level_s(enclosing);
}

} // namespace

void sem_ParseBlockConfigurationStart(bool inValid) {
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    // The flag and the name must be set before sem_ParseBlockConfiguration, whose set-up takes the
    // flag and looks up the architecture by that name.
    gBlockConfiguration.architectureSpecified = true;
    blkconf_RecordBlockName(sem_TokenText(), lex_TokenPosition());
    lex_NextToken();
    sem_ParseBlockConfiguration(inValid);
}

void sem_ParseBlockConfiguration(bool inValid) {
    // A refused level is still parsed to its 'end for;', so the tokens stay in step and the items
    // after it can be read.
    BlockLevel level = blkconf_Analyze(inValid);
    if (lex_TokenCode == TOKEN_LEFT_PAREN)
        blkconf_ParseIndexSpecification(level);
    if (lex_TokenCode == TOKEN_USE)
        blkconf_ParseUseClauses(level);
    if (lex_TokenCode == TOKEN_FOR) {
        // Tested again, because the index specification may have refused the level since the
        // set-up. The list is made only when at least one item follows.
        if (level.valid) {
            vifList items = vif_NewList(va_CONFIG_ITEM);
            vifSet_has_next_level_s(level.node, items);
            gAnalysis.currentDeclarationList = items;
        }
        while (lex_TokenCode == TOKEN_FOR)
            sem_ParseConfigurationItem(level.valid);
    }
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_FOR);
    sem_Expect(TOKEN_SEMICOLON);
    // Called while the semicolon is still the current token, because its position is stored as the
    // end of the block configuration.
    blkconf_End(level);
    lex_NextToken();
}

void sem_ParseConfigurationItem(bool inValid) {
    static const int16_t itemStarts[] = {TOKEN_ALL, TOKEN_OTHERS, TOKEN_IDENTIFIER, 0};
    lex_NextToken();
    cnfitme_BeginItem(lex_TokenCode == TOKEN_ALL, lex_TokenCode == TOKEN_OTHERS);
    // An identifier may name a block or a component instance, so the choice between the two forms
    // is left to cnfitme_ParseConfigurationItem.
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        cnfitme_ParseConfigurationItem(inValid);
        return;
    }
    if (lex_TokenCode != TOKEN_ALL && lex_TokenCode != TOKEN_OTHERS)
        sem_SyntaxError(itemStarts);
    // 'all' and 'others' can only start a component configuration, so a colon has to follow.
    lex_NextToken();
    sem_Expect(TOKEN_COLON);
    cnfitme_ParseComponentConfiguration(inValid);
}

void blkconf_RecordBlockName(const std::string &inName, uint32_t inPosition) {
    gBlockConfiguration.architectureName = inName;
    gBlockConfiguration.architectureNamePosition = inPosition;
}

vifNode blkconf_ConfiguredBlock() {
    vifNode construct = gAnalysis.currentConstruct;
    // Gives null directly inside the configuration declaration, where no block is being configured
    // yet.
    return vif_KindOf(construct) == va_block_config ? vifGet_has_block(construct) : kVifNullNode;
}
