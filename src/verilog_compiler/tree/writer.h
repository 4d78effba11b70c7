// The Verilog writer's shared helpers: indentation, attribute prefixes, location comments and the
// keyword and net type texts. Every tree class writes itself through V2K_Object::write.
#pragma once

#include <cstdio>

#include "verilog_compiler/front_end/text_sinks.h"

class V2K_Object;
class V2K_Select;

// Four blanks per level.
void V2K_WriteIndent(V2K_TextSink &ioSink, int inLevel);
// The object's attribute instance at level 0, when it has one.
void V2K_WriteAttributePrefix(V2K_TextSink &ioSink, const V2K_Object *inObject);
// " /* LINE_FILE <line> <file> */ " with the object's location.
void V2K_WriteLocationComment(V2K_TextSink &ioSink, const V2K_Object *inObject);
// The keyword text of a code held by a member: codes 0 to 69, nothing for the others.
void V2K_WriteKeywordCode(V2K_TextSink &ioSink, int inCode);
// The text of a declaration's net or variable type code.
void V2K_WriteNetType(V2K_TextSink &ioSink, int inTypeCode);
// The name of an analog or mathematical function by code.
void V2K_WriteFunctionName(V2K_TextSink &ioSink, int inCode);
// The head of a case statement: "case (", "casex (" or "casez (", the expression, ")".
void V2K_WriteCaseHead(V2K_TextSink &ioSink, V2K_Object *inCase, int inLevel);
// The object written at the level, nothing for null.
void V2K_WriteObject(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel = 0);
// The items of a list at level 0 with the separator between them; an empty position is skipped
// or keeps its separator.
void V2K_WriteSeparated(V2K_TextSink &ioSink, V2K_Object *inList, const char *inSeparator,
                        bool inKeepEmpty);
// The selects of an identifier: ranges as they write themselves, any other select in brackets.
void V2K_WriteSelects(V2K_TextSink &ioSink, V2K_Select *inSelect);
// The name through the identifier's binding, or its own text while unbound.
void V2K_WriteBoundName(V2K_TextSink &ioSink, V2K_Object *inIdentifier);

// The kinds written by the statement and expression part of the writer; false for the others.
bool V2K_WriteStatementOrExpression(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel);
// The kinds written by the instance, specify and Verilog-AMS part; false for the others.
bool V2K_WriteInstanceOrSpecify(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel);
// Whether the Verilog-95 flag of the session is set.
bool V2K_WriteVerilog95();
