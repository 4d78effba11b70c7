/* Analysis kinds shared by the kernel, the device-model plug-ins and the formula functions. */
#ifndef KORVA_ANALYSIS_H
#define KORVA_ANALYSIS_H

/* 32-bit; 0 stands for no analysis. */
typedef enum ANALYSISTYPE {
    ANALYSIS_OP = 1,
    ANALYSIS_POWERUP = 2,
    ANALYSIS_DC = 3,
    ANALYSIS_AC = 4,
    ANALYSIS_TRAN = 5,
    ANALYSIS_NOISE = 6,
    ANALYSIS_MATH = 7
} ANALYSISTYPE;

#endif
