// The code generator as the program main drives it: the per-run generation context and the
// exception that ends a build.
//
// STANDIN: the context holds only the run options the program main sets, and the root's build
// reports that it cannot generate code; the generator's passes, the unit builds and the units
// index come with the code generator.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"

// Thrown when a design unit's build fails, after the cause was reported; it ends the build.
class VERILOG_Exception {
public:
    virtual ~VERILOG_Exception() = default;
};

class VERILOG_GenerationContext : public V2K_Allocated {
public:
    // The output directory of every generated and built file.
    explicit VERILOG_GenerationContext(const char *inOutputDir);
    ~VERILOG_GenerationContext();
    VERILOG_GenerationContext(const VERILOG_GenerationContext &) = delete;
    VERILOG_GenerationContext &operator=(const VERILOG_GenerationContext &) = delete;

    char *mOutputDir;
    // For modules without their own `timescale, as "1ns/1fs"; null when none was given.
    const char *mDefaultTimeScale = nullptr;
    unsigned char mAms = 0;
    int16_t mIp = 1;
};
