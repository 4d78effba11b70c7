/* The interface between a block host (a model simulator, or the sfunhost harness) and a block
   library such as sfun_korva.so. The host loads the library, asks it for its callbacks and
   calls them in the model simulator's order on a record of the block that both sides share:
   the host fills in the parameters, times and port buffers, the block declares its ports,
   sample times and work slot, sets its next hit, and reports through the host's services. */
#ifndef SFUN_HOST_H
#define SFUN_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The release of this interface; a host refuses a block built for another. */
#define SFUN_INTERFACE_RELEASE 1

/* A port width or data type that the host settles from what feeds the port. */
#define SFUN_DYNAMIC (-1)

/* Data types of port elements, with their widths: 8-byte and 4-byte reals, signed and unsigned
   integers of 1, 2 and 4 bytes, and a boolean byte. Other codes are user-defined types. */
enum {
    SFUN_DOUBLE = 0,
    SFUN_SINGLE = 1,
    SFUN_INT8 = 2,
    SFUN_UINT8 = 3,
    SFUN_INT16 = 4,
    SFUN_UINT16 = 5,
    SFUN_INT32 = 6,
    SFUN_UINT32 = 7,
    SFUN_BOOLEAN = 8
};

enum { SFUN_INPUT = 0, SFUN_OUTPUT = 1 };

/* Sample times: a variable one (the block sets its next hit at each hit), a continuous one, and
   the offset that keeps a continuous time fixed in the solver's minor steps. */
#define SFUN_VARIABLE_SAMPLE_TIME (-2.0)
#define SFUN_CONTINUOUS_SAMPLE_TIME 0.0
#define SFUN_FIXED_IN_MINOR_STEP_OFFSET 1.0
#define SFUN_MAX_SAMPLE_TIMES 4

/* A block parameter as the model gives it: a text (mText not null) or a number. */
typedef struct T_SfunParameter {
    const char *mText;
    double mNumber;
} T_SfunParameter;

/* A port: its width and data type (SFUN_DYNAMIC until settled), and the host's buffer of
   mWidth elements of that type, valid from the block's start on. */
typedef struct T_SfunPort {
    int32_t mWidth;
    int32_t mDataType;
    int16_t mDirectFeedThrough;
    void *mBuffer;
} T_SfunPort;

typedef struct T_SfunSampleTime {
    double mPeriod;
    double mOffset;
} T_SfunSampleTime;

typedef struct T_SfunBlock T_SfunBlock;

/* What the host does for a block. */
typedef struct T_SfunHostCalls {
    /* Gives the block that many ports of the direction, each of dynamic width and type; 0 when
       the host cannot (a negative count). */
    int16_t (*mSetPortCount)(T_SfunBlock *ioBlock, int16_t inDirection, int32_t inCount);
    /* The name of the line on a port of the block at that path in the model; null when the
       path names no block or the port no line, "" for an unnamed line. */
    const char *(*mGetLineName)(T_SfunBlock *inBlock, const char *inBlockPath, int16_t inDirection,
                                int32_t inPort);
    /* Shows a warning, a line of the command window, and a message box with its caption. */
    void (*mWarning)(T_SfunBlock *inBlock, const char *inText);
    void (*mPrint)(T_SfunBlock *inBlock, const char *inText);
    void (*mMessageBox)(T_SfunBlock *inBlock, const char *inCaption, const char *inText);
} T_SfunHostCalls;

/* One block of the model. */
struct T_SfunBlock {
    /* Set by the host. */
    const T_SfunHostCalls *mHost;
    void *mHostData;
    const char *mPath; /* "model/block" */
    int32_t mParameterCount;
    const T_SfunParameter *mParameters;
    double mTime;      /* of the present callback */
    double mFinalTime; /* the model's stop time */
    int32_t mPortCount[2];
    T_SfunPort *mPorts[2]; /* made by mSetPortCount */

    /* Set by the block. */
    int32_t mExpectedParameterCount;
    int32_t mSampleTimeCount;
    T_SfunSampleTime mSampleTimes[SFUN_MAX_SAMPLE_TIMES];
    int32_t mPointerSlotCount;
    void *mPointerSlot;
    double mNextHit; /* of a variable sample time, set at each hit */

    /* Set by either side: the error that ends the run (the text stays the block's until its
       next callback) and the request to stop after the present step. */
    const char *mErrorStatus;
    int16_t mStopRequested;
};

/* The callbacks of a block, in the order a model simulator calls them: sizes, port data types
   (one call per port the host proposes a type for), sample times, start, then at each time the
   next variable hit and the outputs, and terminate at the end (also after a failed start). */
typedef struct T_SfunCallbacks {
    int32_t mRelease; /* SFUN_INTERFACE_RELEASE */
    void (*mInitializeSizes)(T_SfunBlock *ioBlock);
    void (*mSetPortDataType)(T_SfunBlock *ioBlock, int16_t inDirection, int32_t inPort,
                             int32_t inDataType);
    void (*mInitializeSampleTimes)(T_SfunBlock *ioBlock);
    void (*mStart)(T_SfunBlock *ioBlock);
    void (*mGetTimeOfNextVarHit)(T_SfunBlock *ioBlock);
    void (*mOutputs)(T_SfunBlock *ioBlock);
    void (*mTerminate)(T_SfunBlock *ioBlock);
    void (*mZeroCrossings)(T_SfunBlock *ioBlock);
} T_SfunCallbacks;

/* The one export of a block library. */
#define SFUN_CALLBACKS_ENTRY "SFUN_GetCallbacks"
typedef const T_SfunCallbacks *(*T_SfunGetCallbacks)(void);

#ifdef __cplusplus
}
#endif

#endif
