// The code generator's operations as every tree class and binding has them before a pass gives
// its kinds their own bodies: most report the construct as not yet supported, which ends the
// build; naming reports and goes on, and the dispatcher and analog passes report without ending
// it.
#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/object.h"

namespace {

// Message 1398 and "not yet supported" at the object; generation goes on.
void generator_ReportNotSupported(const V2K_Object *inObject) {
    V2K_ReportInternal(inObject);
    VERILOG_ReportError("%s(%d): not yet supported\n",
                        inObject != nullptr ? inObject->fileName() : V2K_NO_FILE_INFO,
                        inObject != nullptr ? inObject->line() : -1);
}

} // namespace

bool V2K_Object::computeTimingControl() {
    VERILOG_NotSupported(this);
}

void V2K_Object::build(VERILOG_GenerationContext &) {
    VERILOG_ReportError("internal error during compilation & generation\n");
    throw VERILOG_InternalError();
}

void V2K_Object::assignNames(VERILOG_GenerationContext &) {
    // Literals name nothing; any other kind that reaches here is reported.
    if (kind() != V2K_VALUE && kind() != V2K_NAME && kind() != V2K_KEYWORD)
        V2K_ReportInternal(this);
}

void V2K_Object::writeDependencies(VERILOG_GenerationContext &) {}

void V2K_Object::writeAffixedName(VERILOG_GenerationContext &, const char *, const char *) {
    VERILOG_NotSupported(this);
}

void V2K_Object::declare(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitDestructor(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitConstructor(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitExpression(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitProcess(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitElaborate(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitFinalize(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitNameSwitches(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::emitInitialize(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(this);
}

void V2K_Object::extractDispatchers(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(this);
}

void V2K_Object::declareAms(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(this);
}

void V2K_Object::emitAmsLink(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(this);
}

void V2K_Object::emitAmsBim(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(this);
}

void V2K_Object::emitAmsConstructor(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(this);
}

void V2K_Binding::emitExpression(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(mDeclaration);
}

void V2K_Binding::emitElaborate(VERILOG_GenerationContext &) {
    VERILOG_NotSupported(mDeclaration);
}

void V2K_Binding::extractDispatchers(VERILOG_GenerationContext &) {
    generator_ReportNotSupported(mDeclaration);
}
