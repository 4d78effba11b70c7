/* The entries every example module shares: the version, the revision and a prototype without
   internal unknowns, string parameters or static integers. */
#ifndef AMOD_H
#define AMOD_H

#include "zadllhdr"

/* Supplies the exported functions around a module's model code: a module source names its counts
   once in AMOD_ENTRIES and puts its body in braces after AMOD_COMPUTE. The counts must cover the
   indexes the body uses: amod_aop declares 7 inputs, 2 parameters and 4 doubles, and reaches
   xin[6], P[1] and G[3]. In the modules here proto holds one V for each output. */
#define AMOD_ENTRIES(proto, inputs, outputs, params, gdouble, gboolean)                         \
    DLL_EXPORT double GetVersion(void) { return 5.5; }                                          \
    DLL_EXPORT short GetRevision(void) { return 0; }                                            \
    DLL_EXPORT void GetPrototype(char *p, short *nb_inputs, short *nb_outputs,                  \
                                 short *nb_internals, short *nb_params, short *nb_strparams,    \
                                 short *nb_gdouble, short *nb_ginteger, short *nb_gboolean,     \
                                 char *str_internals) {                                         \
        strcpy(p, proto);                                                                       \
        strcpy(str_internals, " HNSF");                                                         \
        *nb_inputs = inputs;                                                                    \
        *nb_outputs = outputs;                                                                  \
        *nb_internals = 0;                                                                      \
        *nb_params = params;                                                                    \
        *nb_strparams = 0;                                                                      \
        *nb_gdouble = gdouble;                                                                  \
        *nb_ginteger = 0;                                                                       \
        *nb_gboolean = gboolean;                                                                \
    }

/* Has no semicolon or body, so the module's braces complete the definition. The parameter names
   are what bodies refer to. Derivatives are indexed by output, then input: amod_apbc stores xin[2]
   in dxoutdxin[0][1]. */
#define AMOD_COMPUTE                                                                            \
    DLL_EXPORT void Compute(FUNCMODEL *inInstance, ANALYSISTYPE simmode, double simtime,        \
                            double stepaff, double h_current, double h_prime, double omega,     \
                            double *xin, double *xout, double *vt, double *vtm1,                \
                            double *vt_react, double **hist, short *histreq, double *printtime, \
                            double **dxoutdxin, double **jdxoutdxin, double *magxout,           \
                            double *phixout, double temperature)

/* These shorthands need inInstance in scope, so they work inside a Compute body. As macros they
   replace any later identifier spelled P, G or B. */
#define P (inInstance->param)
#define G (inInstance->g_dbl)
#define B (inInstance->g_boo)

#endif
