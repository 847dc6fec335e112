/*
 * The camera library as the camera adapter uses it: twelve C entry points,
 * every one returning 0 for success, handles as void*. The record layouts are
 * this project's own; the adapter relies only on the fields named here.
 *
 * libMVCameraControl.so under sim/camera implements them over a scene
 * renderer; the vxsim_cam_ functions beside them are test and simulation
 * controls (the adapter never resolves them).
 */
#ifndef SIMCAMERA_ABI_H
#define SIMCAMERA_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SIMCAM_API __attribute__((visibility("default")))
#else
#define SIMCAM_API
#endif

enum { VXCAM_LAYER_GIGE = 1, VXCAM_LAYER_USB3 = 4, VXCAM_MAX_DEVICES = 256, VXCAM_NAME_SIZE = 64 };

typedef struct VxCamNames {
    char modelName[VXCAM_NAME_SIZE];
    char userDefinedName[VXCAM_NAME_SIZE];
    char serialNumber[VXCAM_NAME_SIZE];
} VxCamNames;

typedef struct VxCamDeviceInfo {
    unsigned int transportLayer; /* 1 network, 4 USB3, anything else */
    VxCamNames gige;
    VxCamNames usb3;
} VxCamDeviceInfo;

typedef struct VxCamDeviceList {
    unsigned int deviceCount;
    VxCamDeviceInfo *devices[VXCAM_MAX_DEVICES];
} VxCamDeviceList;

/* Fixed-size frame information; the adapter only zero-fills it. */
typedef struct VxCamFrameInfo {
    unsigned char reserved[128];
} VxCamFrameInfo;

typedef int (*VxCamEnumDevices)(unsigned int layerMask, VxCamDeviceList *list);
typedef int (*VxCamCreateHandle)(void **handle, const VxCamDeviceInfo *device);
typedef int (*VxCamSetUInt)(void *handle, unsigned int value);
typedef int (*VxCamSetInt)(void *handle, int value);
typedef int (*VxCamOpenDevice)(void *handle, unsigned int accessMode, unsigned short switchoverKey);
typedef int (*VxCamHandleOnly)(void *handle);
typedef int (*VxCamGetOneFrame)(void *handle, unsigned char *buffer, unsigned int size, VxCamFrameInfo *info,
                                unsigned int timeoutMs);
typedef int (*VxCamSetFloat)(void *handle, float value);

SIMCAM_API int MV_CC_EnumDevices(unsigned int layerMask, VxCamDeviceList *list);
SIMCAM_API int MV_CC_CreateHandleWithoutLog(void **handle, const VxCamDeviceInfo *device);
SIMCAM_API int MV_CC_SetWidth(void *handle, unsigned int width);
SIMCAM_API int MV_CC_SetHeight(void *handle, unsigned int height);
SIMCAM_API int MV_CC_SetTriggerMode(void *handle, unsigned int mode);
SIMCAM_API int MV_CC_SetGrabStrategy(void *handle, int strategy);
SIMCAM_API int MV_CC_OpenDevice(void *handle, unsigned int accessMode, unsigned short switchoverKey);
SIMCAM_API int MV_CC_StartGrabbing(void *handle);
SIMCAM_API int MV_CC_GetOneFrameTimeout(void *handle, unsigned char *buffer, unsigned int size,
                                        VxCamFrameInfo *info, unsigned int timeoutMs);
SIMCAM_API int MV_CC_CloseDevice(void *handle);
SIMCAM_API int MV_CC_SetExposureTime(void *handle, float microseconds);
SIMCAM_API int MV_CC_DestroyHandle(void *handle);

/* ---- simulation controls ---- */

/* Back to the start state: no cameras, empty scene, head at (0, 0), no faults,
 * empty call log, handle counts zero. */
SIMCAM_API void vxsim_cam_reset(void);

/* Scene as JSON (machine millimetres). Returns 0, or -1 when the text is not a
 * JSON object (the scene is then unchanged). Keys:
 *   cameras: [{layer, model, user, serial}]   enumerated devices (0..4 used)
 *   ppmm: pixels per millimetre (default 20)
 *   camOffset: [x, y] camera centre relative to the head
 *   head: [x, y] head position when no simulated card is loaded
 *   cardAxes: {x: n, y: n, countsPerMm: [a, b]} read the head from the card
 *   sheet: {dx, dy, angle (deg), persp: [g, h]} true sheet transform of items
 *   background, ink: grey levels; exposureRef: microseconds giving full
 *   brightness (0: brightness does not follow the exposure)
 *   lightFollows: ambient share (0..1) of the brightness; the rest follows
 *   the simulated card's camera light ("epwm" duty while switched on)
 *   mirrorX, mirrorY, rotate (0/90/180/270): sensor orientation
 *   noise (sigma), blur (odd kernel), seed
 *   items: [{type: circle, x, y, d, filled, width}
 *           {type: cross, x, y, arm, width, angle}
 *           {type: line, x1, y1, x2, y2, width}
 *           {type: polygon, points: [[x, y], ...], filled, width}] */
SIMCAM_API int vxsim_cam_set_scene(const char *json);
SIMCAM_API void vxsim_cam_set_head(double x, double y);
SIMCAM_API void vxsim_cam_fail_next(int count);       /* the next N grabs fail */
SIMCAM_API void vxsim_cam_block_next(int count);      /* the next N grabs wait out their time-out and fail */
SIMCAM_API void vxsim_cam_set_latency(int ms);        /* extra time per grab */
SIMCAM_API void vxsim_cam_fail_enum(int fail);        /* enumeration returns an error and no device */
/* Call log, one call a line ("SetWidth 1 1280"), joined by '\n'; written
 * NUL-terminated within capacity, returns the full length. */
SIMCAM_API int vxsim_cam_call_log(char *text, int capacity);
SIMCAM_API void vxsim_cam_clear_log(void);
/* Handles created, destroyed; grabs served, grabs failed. */
SIMCAM_API void vxsim_cam_stats(int *created, int *destroyed, int *grabs, int *failed);
/* Renders the current scene for a camera centre (machine mm) into buf. */
SIMCAM_API int vxsim_cam_render(double centreX, double centreY, unsigned char *buf, int width, int height);

#ifdef __cplusplus
}
#endif

#endif
