/* Time functions for analog C modules. Everything comes in through the arguments a module's
   Compute receives; the library keeps no state and calls nothing of the kernel. */
#include "zadllhdr"

static int anafnIsTransient(int32_t simmode) {
    return simmode == ANALYSIS_POWERUP || simmode == ANALYSIS_TRAN;
}

static int anafnIsSmallSignalOrSweep(int32_t simmode) {
    return simmode == ANALYSIS_DC || simmode == ANALYSIS_AC;
}

/* The first kept point (newest first) at or before t from inFirst on, else inLast. */
static int anafnFindPoint(double t, const double *printtime, int inFirst, int inLast) {
    /* The scan relies on printtime falling as the index grows. inLast is returned without being
       tested, so that point may still be later than t. */
    int k = inFirst;
    while (k < inLast && t < printtime[k])
        k++;
    return k;
}

/* Backward difference over the step: 2.0 now and 1.5 before with h = 0.1 gives 5. A zero step, or
   an analysis other than a transient, gives 0 and avoids the division. */
double gettimederivative(int32_t index, double *vt, double *vtm1, double h, int32_t simmode) {
    if (anafnIsTransient(simmode) && h != 0.0)
        return (vt[index] - vtm1[index]) / h;
    return 0.0;
}

/* Outside a transient there is no earlier time point, so the present value stands in for the
   previous one. */
double previous(int32_t index, int32_t simmode, double *vt, double *vtm1) {
    return anafnIsTransient(simmode) ? vtm1[index] : vt[index];
}

double pastval(int32_t index, double delay, int32_t simmode, double simtime, double stepaff,
               double *vt, double **hist, short *histreq, double *printtime, double h,
               double *vtm1) {
    (void)stepaff;
    if (!anafnIsTransient(simmode))
        return vt[index];
    /* A delay no longer than the step takes the previous value as it is, without interpolation or
       any use of the history. */
    if (delay <= h)
        return vtm1[index];
    /* A signal without recorded history falls back to its present value. */
    if (histreq[index] == 0 || hist[index] == NULL)
        return vt[index];
    double t = simtime - h - delay;
    /* Beyond the oldest point the last two extrapolate. */
    int k = anafnFindPoint(t, printtime, 1, 99);
    /* The search starts at 1, so k - 1 is a valid newer neighbour. With value 3 at time 2 and
       value 5 at time 4, t = 3 gives 3 + 1/2 * 2 = 4. */
    const double *v = hist[index];
    return v[k] + (t - printtime[k]) / (printtime[k - 1] - printtime[k]) * (v[k - 1] - v[k]);
}

/* Whether every kept point of the window [simtime - delay, + duration] is on the level's
   side; inSign +1 for at or above, -1 for at or below. */
static short anafnLevel(int32_t index, double delay, double duration, double level, double simtime,
                        double **hist, double *printtime, double inSign) {
    /* t1 is the older end of the window and t2 the newer, so k2 is at most k1 when the duration is
       not negative. */
    double t1 = simtime - delay;
    double t2 = t1 + duration;
    int k1 = anafnFindPoint(t1, printtime, 0, 100);
    int k2 = anafnFindPoint(t2, printtime, 0, 100);
    /* Runs from the newest point at or before t2 up to, but without, the first at or before t1.
       With points at 10, 8, 6 and 4, t1 = 5 and t2 = 8 test those at 8 and 6. If no point lies
       between, the result is 1. */
    for (int k = k2; k < k1; k++)
        if (inSign * (hist[index][k] - level) < 0.0)
            return 0;
    return 1;
}

short highlevel(int32_t index, double delay, double duration, double level, int32_t simmode,
                double simtime, double stepaff, double *vt, double **hist, short *histreq,
                double *printtime) {
    (void)stepaff;
    (void)histreq;
    /* DC and AC have no time window, so the present value alone decides, and it must lie strictly
       above the level. */
    if (anafnIsSmallSignalOrSweep(simmode))
        return vt[index] > level ? 1 : 0;
    return anafnLevel(index, delay, duration, level, simtime, hist, printtime, 1.0);
}

short lowlevel(int32_t index, double delay, double duration, double level, int32_t simmode,
               double simtime, double stepaff, double *vt, double **hist, short *histreq,
               double *printtime) {
    (void)stepaff;
    (void)histreq;
    if (anafnIsSmallSignalOrSweep(simmode))
        return vt[index] < level ? 1 : 0;
    return anafnLevel(index, delay, duration, level, simtime, hist, printtime, -1.0);
}

/* A crossing of the threshold; inSign +1 rising, -1 falling. */
static short anafnEdge(int32_t index, double threshold, double window, int32_t simmode,
                       double simtime, double stepaff, double h, double *vt, double *vtm1,
                       double **hist, short *histreq, double *printtime, double inSign) {
    /* Without a time axis nothing can cross, so DC and AC report no edge. */
    if (anafnIsSmallSignalOrSweep(simmode))
        return 0;
    /* With no window the present value is compared with the previous one. For a threshold of 2.5,
       going from 2.0 to 3.0 is a rising edge. Landing exactly on the threshold counts, but staying
       there does not count again, because the earlier value must be strictly on the other side. */
    if (window == 0.0)
        return inSign * (vt[index] - threshold) >= 0.0 && inSign * (vtm1[index] - threshold) < 0.0
                   ? 1
                   : 0;
    /* The two samples lie one step apart, centred on the window: a window of 10 with h = 2 asks
       for delays of 11 and 9. */
    double before = pastval(index, window + h / 2.0, simmode, simtime, stepaff, vt, hist, histreq,
                            printtime, h, vtm1);
    double after = pastval(index, window - h / 2.0, simmode, simtime, stepaff, vt, hist, histreq,
                           printtime, h, vtm1);
    return inSign * (before - threshold) < 0.0 && inSign * (after - threshold) >= 0.0 ? 1 : 0;
}

short posedge(int32_t index, double threshold, double window, int32_t simmode, double simtime,
              double stepaff, double h, double *vt, double *vtm1, double **hist, short *histreq,
              double *printtime) {
    return anafnEdge(index, threshold, window, simmode, simtime, stepaff, h, vt, vtm1, hist,
                     histreq, printtime, 1.0);
}

/* The sign of -1 mirrors both tests, so the signal must start strictly above the threshold and end
   at or below it. */
short negedge(int32_t index, double threshold, double window, int32_t simmode, double simtime,
              double stepaff, double h, double *vt, double *vtm1, double **hist, short *histreq,
              double *printtime) {
    return anafnEdge(index, threshold, window, simmode, simtime, stepaff, h, vt, vtm1, hist,
                     histreq, printtime, -1.0);
}

int32_t readbusin(int32_t first, int32_t msb, int32_t lsb, double *values, double threshold) {
    /* The offset lets the loops index by bit number: bit k is at values[first + k - 1]. */
    const double *bits = values + first - 1;
    if (bits[msb] < threshold) {
        uint32_t word = 0;
        for (int32_t k = lsb; k <= msb; k++)
            if (bits[k] > threshold)
                word |= 1u << k;
        return (int32_t)word;
    }
    /* A high top bit means a negative number: starting from all ones and clearing the low bits
       extends the sign. With lsb 0 and msb 3, the levels 1, 1, 1, 0 from the top give -2. */
    uint32_t word = ~0u;
    for (int32_t k = lsb; k <= msb; k++)
        if (bits[k] < threshold)
            word &= ~(1u << k);
    return (int32_t)word;
}

int32_t readbusout(int32_t first, int32_t msb, int32_t lsb, double *values, double threshold) {
    return readbusin(first, msb, lsb, values, threshold);
}

void setbus(int32_t first, int32_t msb, int32_t lsb, int32_t value, double *out, double valueIfSet,
            double valueIfClear) {
    /* Bit 0 of the value goes to position lsb, so 5 on bits 0 to 2 gives set, clear, set. Higher
       bits are dropped, and the unsigned cast keeps the shift well defined for negative values. */
    for (int32_t k = lsb; k <= msb; k++)
        out[first + k - 1] = ((uint32_t)value >> (k - lsb)) & 1u ? valueIfSet : valueIfClear;
}
