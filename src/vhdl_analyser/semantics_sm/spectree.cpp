// The object lists of disconnection and step limit specifications, and the trees of keyed
// associations that record on each object which parts of it a specification reaches.
#include "vhdl_analyser/semantics_sm/spectree.h"

#include <cstdint>
#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The attribute is a number taken from the SpecTree, which lets the same code serve each family of
// records; the named vifGet accessors are tied to one attribute.
vifNode spectree_Get(vifNode inNode, int inAttribute) {
    return static_cast<vifNode>(vif_GetAttribute(inNode, inAttribute, T_VifCallSite()));
}

void spectree_Set(vifNode inNode, int inAttribute, uint32_t inValue) {
    vif_SetAttribute(inNode, inAttribute, inValue, T_VifCallSite());
}

// The new level gets its empty list at once, so later walks and insertions find one to read.
vifNode spectree_NewAggregate(const SpecTree &inTree) {
    vifNode aggregate = vif_AllocPermanentNode(inTree.aggregateKind);
    spectree_Set(aggregate, inTree.listAttribute, vif_NewList(inTree.associationKind));
    return aggregate;
}

int64_t spectree_Key(vifNode inAssociation) {
    return vifGet_has_int_32(vifGet_is_associated_to(inAssociation));
}

// Whether the index range of the dimension of the array name's prefix ascends (the default when
// it cannot be told).
bool spectree_Ascending(vifNode inPrefix, int inDimension) {
    // Counts the index constraints of the prefix's array type up to the wanted dimension, starting
    // at 0. If there is no such dimension the range stays null, its kind is not the descending
    // one, and the answer is ascending.
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    vifList ranges =
        sem_ArrayIndexConstraint(vifGet_has_constraint(inPrefix), arrayType, fromIndexConstraint);
    vifNode range = kVifNullNode;
    int dimension = 0;
    vif_ForEachElement(ranges, [&](vifNode inIndicator) {
        if (dimension++ == inDimension)
            range = vifGet_has_constraint(inIndicator);
    });
    vifNode normal = range != kVifNullNode ? sem_NormalizeRange(range) : kVifNullNode;
    return vif_KindOf(normal) != va_descending_range_constraint;
}

// The association of the key in the level's list, inserted in key order when absent; outNew
// tells which.
vifNode spectree_Association(const SpecTree &inTree, vifNode ioLevel, int64_t inKey,
                             bool inAscending, bool &outNew) {
    // Copies the list while looking for the key and for the first entry that must come after it.
    // With ascending keys 1, 4, 7 and a new key 5, place becomes 2 and the result is 1, 4, 5, 7;
    // with descending keys 7, 4, 1 it becomes 1 and the result is 7, 5, 4, 1. SIZE_MAX means that
    // no entry comes after, so the new one goes last.
    std::vector<vifNode> associations;
    vifNode found = kVifNullNode;
    size_t place = SIZE_MAX;
    vif_ForEachElement(spectree_Get(ioLevel, inTree.listAttribute), [&](vifNode inAssociation) {
        int64_t key = spectree_Key(inAssociation);
        if (key == inKey)
            found = inAssociation;
        else if (place == SIZE_MAX && (inAscending ? key > inKey : key < inKey))
            place = associations.size();
        associations.push_back(inAssociation);
    });
    outNew = found == kVifNullNode;
    if (!outNew)
        return found;
    vifNode key = vif_AllocPermanentNode(va_int_32_value);
    vifSet_has_int_32(key, static_cast<int32_t>(inKey));
    vifNode association = vif_AllocPermanentNode(inTree.associationKind);
    vifSet_is_associated_to(association, key);
    associations.insert(place == SIZE_MAX ? associations.end()
                                          : associations.begin() + static_cast<long>(place),
                        association);
    // The list is built anew because the new entry may belong in the middle and vif_Append adds
    // one element at a time. The new association has no content yet; the caller must set it.
    vifList list = vif_NewList(inTree.associationKind);
    for (vifNode element : associations)
        vif_Append(list, inTree.associationKind, element);
    spectree_Set(ioLevel, inTree.listAttribute, list);
    return association;
}

// One keyed step below the level: the link for the final key, else the next level.
vifNode spectree_Descend(const SpecTree &inTree, vifNode inLevel, int64_t inKey, bool inAscending,
                         bool inFinal, vifNode inLink, vifNode inObject, uint32_t inPosition) {
    // A level that is not an aggregate is a link recorded earlier for a whole object or part, so
    // everything below it is already covered.
    if (vif_KindOf(inLevel) != inTree.aggregateKind) {
        inTree.reportAssociated(inObject, inPosition);
        return kVifNullNode;
    }
    bool created = false;
    vifNode association = spectree_Association(inTree, inLevel, inKey, inAscending, created);
    if (!created) {
        // A final key that exists is refused whether it holds a link or a deeper level, since
        // either already covers some of that part. On the way down, the content is handed back
        // unchecked; if it is a link, the aggregate test of the next step refuses it.
        if (inFinal) {
            inTree.reportAssociated(inObject, inPosition);
            return kVifNullNode;
        }
        return spectree_Get(association, inTree.contentAttribute);
    }
    vifNode content = inFinal ? inLink : spectree_NewAggregate(inTree);
    spectree_Set(association, inTree.contentAttribute, content);
    // The final step gives the association that now holds the link, an earlier one the new level
    // for the next key.
    return inFinal ? association : content;
}

// The level of the prefix of an indexed name or slice, below any slices.
vifNode spectree_PrefixLevel(const SpecTree &inTree, vifNode inName, vifNode &outPrefix,
                             vifNode inLink, uint32_t inPosition, vifNode inObject) {
    vifNode prefix = vifGet_has_prefix(inName);
    // A slice keeps the index values of its array, so slices add no level: the key of s(7 downto
    // 4)(5) is 5 on the level of s itself. The prefix handed back is the array below the slices,
    // whose range decides the order of the entries.
    while (vif_KindOf(prefix) == va_slice)
        prefix = vifGet_has_prefix(prefix);
    outPrefix = prefix;
    return spectree_Attach(inTree, prefix, inLink, inPosition, false, inObject);
}

// The static value of the node, or false after "Expression must be locally static".
bool spectree_StaticKey(vifNode inNode, int64_t &outKey, uint32_t inPosition) {
    if (inNode != kVifNullNode && chkvar_StaticInteger(inNode, outKey))
        return true;
    msg_Report(SEVERITY_ERROR, inPosition, "Expression must be locally static");
    return false;
}

vifNode spectree_AttachSlice(const SpecTree &inTree, vifNode inTarget, vifNode inLink,
                             uint32_t inPosition, vifNode inObject) {
    vifNode prefix = kVifNullNode;
    // The prefix is attached as not final, so this creates missing levels down to the array but
    // does not yet record the link.
    vifNode level = spectree_PrefixLevel(inTree, inTarget, prefix, inLink, inPosition, inObject);
    if (level == kVifNullNode)
        return kVifNullNode;
    if (vif_KindOf(level) != inTree.aggregateKind) {
        inTree.reportAssociated(inObject, inPosition);
        return kVifNullNode;
    }
    vifNode range = sem_NormalizeRange(vifGet_has_index_range(inTarget));
    int64_t left = 0, right = 0;
    if (range == kVifNullNode ||
        !spectree_StaticKey(vifGet_has_left_bound(range), left, inPosition) ||
        !spectree_StaticKey(vifGet_has_right_bound(range), right, inPosition))
        return kVifNullNode;
    // This is the direction of the slice itself, which steers the overlap test and the loop; the
    // place of each entry in the list follows the array's range instead.
    bool ascending = vif_KindOf(range) != va_descending_range_constraint;
    // Any index of the slice already specified refuses the whole slice.
    bool overlap = false;
    // The test runs before anything is inserted, so a refused slice leaves none of its indexes
    // recorded. For 7 downto 4, left is 7 and right 4, and an existing key 5 overlaps because 5 <=
    // 7 and 5 >= 4.
    vif_ForEachElement(spectree_Get(level, inTree.listAttribute), [&](vifNode inAssociation) {
        int64_t key = spectree_Key(inAssociation);
        overlap =
            overlap || (ascending ? key >= left && key <= right : key <= left && key >= right);
    });
    if (overlap) {
        inTree.reportAssociated(inObject, inPosition);
        return kVifNullNode;
    }
    vifNode result = inLink;
    bool created = false;
    bool order = spectree_Ascending(prefix, 0);
    // Each index gets its own association, and all of them share the one link: 7 downto 4 makes
    // entries for 7, 6, 5 and 4. A null range such as 3 to 2 makes none and gives back the link
    // itself, so the result is not mistaken for a failure.
    for (int64_t index = left; ascending ? index <= right : index >= right;
         index += ascending ? 1 : -1) {
        result = spectree_Association(inTree, level, index, order, created);
        spectree_Set(result, inTree.contentAttribute, inLink);
    }
    return result;
}

} // namespace

// Recurses through the prefixes to the object, then adds one keyed level per step on the way back.
// For r.f(2), the object r holds an aggregate, the position of f leads to a second aggregate, and
// key 2 there holds the link. Only the outermost name is attached with inFinal set; prefixes pass
// false, so they open levels without recording the link.
vifNode spectree_Attach(const SpecTree &inTree, vifNode inTarget, vifNode inLink,
                        uint32_t inPosition, bool inFinal, vifNode inObject) {
    int kind = vif_KindOf(inTarget);
    if (kind == va_general_used_object || inTree.isObject(inTarget)) {
        vifNode held = spectree_Get(inObject, inTree.heldAttribute);
        // The whole object can be recorded only while it holds nothing: an earlier link and a tree
        // for some of its parts both refuse it.
        if (inFinal) {
            if (held != kVifNullNode) {
                inTree.reportAssociated(inObject, inPosition);
                return kVifNullNode;
            }
            spectree_Set(inObject, inTree.heldAttribute, inLink);
            return inLink;
        }
        // An object already specified as a whole returns its link here instead of an aggregate;
        // the callers' aggregate tests then report it.
        if (held == kVifNullNode) {
            held = spectree_NewAggregate(inTree);
            spectree_Set(inObject, inTree.heldAttribute, held);
        }
        return held;
    }
    switch (kind) {
    case va_alias_decl:
        return kVifNullNode;
    case va_indexed: {
        vifNode prefix = kVifNullNode;
        vifNode level =
            spectree_PrefixLevel(inTree, inTarget, prefix, inLink, inPosition, inObject);
        std::vector<vifNode> indexes;
        vif_ForEachElement(vifGet_has_index_exp_s(inTarget),
                           [&](vifNode inIndex) { indexes.push_back(inIndex); });
        // Each index is one level, so s(2, 3) puts key 2 on the first level and key 3 on the one
        // below, and only the last index may carry the link. The loop also ends as soon as a step
        // gives null, its message already reported.
        for (size_t i = 0; i < indexes.size() && level != kVifNullNode; i++) {
            int64_t key = 0;
            if (!spectree_StaticKey(indexes[i], key, inPosition))
                return kVifNullNode;
            bool last = i + 1 == indexes.size();
            level = spectree_Descend(inTree, level, key,
                                     spectree_Ascending(prefix, static_cast<int>(i)),
                                     inFinal && last, inLink, inObject, inPosition);
        }
        return level;
    }
    case va_selected_element: {
        vifNode level = spectree_Attach(inTree, vifGet_has_prefix(inTarget), inLink, inPosition,
                                        false, inObject);
        if (level == kVifNullNode)
            return kVifNullNode;
        // Record elements have no index range, so their keys are kept in ascending order.
        return spectree_Descend(inTree, level, vifGet_has_int_32(vifGet_has_suffix(inTarget)), true,
                                inFinal, inLink, inObject, inPosition);
    }
    case va_slice:
        return spectree_AttachSlice(inTree, inTarget, inLink, inPosition, inObject);
    default:
        sem_RuleNotImplemented(inTree.source, __LINE__);
        return kVifNullNode;
    }
}

void spectree_ParseList(SpecList &outList, vifNode (*inDenoted)(vifNode),
                        const char *inNotAnObject) {
    static const int16_t typeMarkStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    static const int16_t nameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    AnalysisState &state = gAnalysis;
    // Clears what an earlier specification left, so that 'all' and 'others' come with an empty
    // list of names.
    outList = SpecList();
    outList.position = lex_TokenPosition();
    if (lex_TokenCode == TOKEN_ALL || lex_TokenCode == TOKEN_OTHERS) {
        outList.all = lex_TokenCode == TOKEN_ALL;
        outList.others = !outList.all;
        lex_NextToken();
    } else {
        // A name followed by ':' here declares no label.
        state.readingSpecificationList = true;
        for (;;) {
            if (!sem_TokenIn(nameStarts))
                sem_SyntaxError(nameStarts);
            // Taken before the name is parsed, so that later messages point at its first token.
            uint32_t position = lex_TokenPosition();
            vifList candidates = sem_NewScratchList();
            vifNode node = kVifNullNode;
            int modeClass = MODE_EXPRESSION;
            sem_ParseName(candidates, node, modeClass);
            vifNode name = exputil_AnalyzeExpression(candidates, node, modeClass);
            sem_FreeScratchList(candidates);
            // A name whose analysis failed is dropped without a further message here, and reading
            // goes on with the next one.
            if (modeClass > NAME_ERROR && name != kVifNullNode) {
                if (inDenoted(name) == kVifNullNode)
                    msg_Report(SEVERITY_ERROR, position, "%s", inNotAnObject);
                else
                    outList.names.push_back({name, position});
            }
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
        // Cleared only after the last name, because that is the name the ':' follows.
        state.readingSpecificationList = false;
    }
    sem_Require(TOKEN_COLON);
    if (!sem_TokenIn(typeMarkStarts))
        sem_SyntaxError(typeMarkStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    filedef_AnalyzeTypeMark(candidates, node, modeClass, false);
    sem_FreeScratchList(candidates);
    // The analysis leaves its result in the shared gPendingTypeMark, so it is copied before
    // another type mark is read.
    outList.typeMark = gPendingTypeMark.typeMark;
    outList.typeMarkOk = gPendingTypeMark.accepted;
}

bool spectree_CheckName(const SpecList &inList, const SpecListName &inName) {
    vifNode subtype = vifGet_is_subtype(vifGet_has_constraint(inName.name));
    // The subtype nodes themselves are compared, so a different subtype of the same base type is
    // refused too.
    if (subtype != inList.typeMark) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "Type mark %s of signal is not the same as specified type mark %s",
                   msg_ExpandedName(subtype).c_str(), msg_ExpandedName(inList.typeMark).c_str());
        return false;
    }
    if (!isstatic_IsStaticName(inName.name)) {
        msg_Report(SEVERITY_ERROR, inName.position, "Expression must be locally static");
        return false;
    }
    return true;
}

vifNode spectree_ParseValue(int inSpecificationKind, vifNode inType) {
    AnalysisState &state = gAnalysis;
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    uint32_t position = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode expression = kVifNullNode;
    if (modeClass > NAME_ERROR)
        expression =
            sem_AnalyzeExpressionOfType(candidates, node, modeClass, vifGet_has_constraint(inType));
    sem_FreeScratchList(candidates);
    if (expression == kVifNullNode)
        return kVifNullNode;
    vifNode specification = vif_AllocPermanentNode(inSpecificationKind);
    vifSet_has_srcpos(specification, position);
    vifSet_has_value_exp(specification, expression);
    // Appended before the static check, so the node is among the declarations even when null is
    // returned; the null keeps the caller from attaching it to objects.
    vif_Append(state.currentDeclarationList, va_ITEM, specification);
    // Relies on the order of the evaluation times: locally and globally static values pass, later
    // ones are refused.
    if (vifGet_has_evaluation_time(expression) > vifEnum::Globally_Static_Evaluation) {
        msg_Report(SEVERITY_ERROR, position, "Expression must be static");
        return kVifNullNode;
    }
    return specification;
}
