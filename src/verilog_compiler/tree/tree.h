// The syntax tree as the passes see it: every node class, bindings, symbol tables, constant
// values and bit strings, constant evaluation and sizing, and the node factory that makes the
// nodes. The checks, the writer and the code generator include this one header.
#pragma once

#include "verilog_compiler/tree/ams.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/bits.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/deep_copy.h"
#include "verilog_compiler/tree/evaluation.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/kinds.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/module_items.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/object.h"
#include "verilog_compiler/tree/reference_checks.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/statements.h"
#include "verilog_compiler/tree/symbol_table.h"
#include "verilog_compiler/tree/traversal.h"
#include "verilog_compiler/tree/values.h"
