// The code generator's operations as every tree class and binding has them before a pass gives
// its kinds their own bodies.
#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/object.h"

namespace {

// STANDIN: the generator's own defaults (some passes report and go on) and the per-kind bodies
// of every pass come with the code generator; until then a pass reports the construct as not
// supported, which ends the build.
[[noreturn]] void generator_NotSupported(const V2K_Object *inObject) {
    V2K_ReportInternal(inObject);
    VERILOG_ReportError("%s(%d): not yet supported\n",
                        inObject != nullptr ? inObject->fileName() : V2K_NO_FILE_INFO,
                        inObject != nullptr ? inObject->line() : -1);
    throw VERILOG_Exception();
}

} // namespace

bool V2K_Object::computeTimingControl() {
    generator_NotSupported(this);
}

void V2K_Object::build(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeAffixedName(VERILOG_GenerationContext &, const char *, const char *) {
    generator_NotSupported(this);
}

void V2K_Object::assignNames(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeDependencies(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::declare(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitDestructor(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitConstructor(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitExpression(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitProcess(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitElaborate(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitFinalize(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitNameSwitches(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitInitialize(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::extractDispatchers(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::declareAms(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitAmsLink(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitAmsBim(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::emitAmsConstructor(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeClassName(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeClassQualifier(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeObjectPath(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Object::writeScopePath(VERILOG_GenerationContext &) {
    generator_NotSupported(this);
}

void V2K_Binding::assignNames(VERILOG_GenerationContext &) {
    generator_NotSupported(mDeclaration);
}

void V2K_Binding::emitExpression(VERILOG_GenerationContext &) {
    generator_NotSupported(mDeclaration);
}

void V2K_Binding::emitElaborate(VERILOG_GenerationContext &) {
    generator_NotSupported(mDeclaration);
}

void V2K_Binding::extractDispatchers(VERILOG_GenerationContext &) {
    generator_NotSupported(mDeclaration);
}

void V2K_Binding::writeReference(VERILOG_GenerationContext &) {
    generator_NotSupported(mDeclaration);
}

void V2K_Binding::writeAffixedName(VERILOG_GenerationContext &, const char *, const char *) {
    generator_NotSupported(mDeclaration);
}
