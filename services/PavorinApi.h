#pragma once
/* The C interface between the program and the training library
 * "Pavorin2.so" of the training-equipment software. The library exports the
 * entry points below; the program registers its services through the 35
 * setters, in the order of the list. Texts are UTF-8; a text or array that a
 * callback returns belongs to the program and stays valid until the next
 * call of the same callback. The course record returned by the get-path
 * callback stays valid until the next get-path call or the close.
 * Version 2006. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PV_API_VERSION 2006

typedef struct PV_BBox2D {
    double minX, minY, maxX, maxY;
} PV_BBox2D;

typedef struct PV_Point3D {
    double x, y, z;
} PV_Point3D;

/* One line of the project, handed over at each start. */
typedef struct PV_CourseHeader {
    const char* name;
    int32_t kind;       /* 2 */
    int32_t reserved1;  /* -1 */
    const char* idText; /* the line's 64-bit id as unsigned decimal text */
    bool flag;          /* true */
    const char* text1;  /* empty */
    const char* text2;  /* empty */
    double longitude;   /* of the first point, 0 without points */
    double latitude;
    const char* text3;  /* empty */
    const char* text4;  /* empty */
    int32_t reserved2;  /* 0 */
    bool visibleBefore; /* whether the line was visible before the training mode */
} PV_CourseHeader;

/* One point object of the project. */
typedef struct PV_PointRecord {
    const char* name;
    const char* remark;
    double longitude;
    double latitude;
    double height; /* -100000 without height */
} PV_PointRecord;

/* Values of a course point: 0 height, 1 inclination, 2 speed, 3 pulse,
 * 4 watt, 5 rpm. */
typedef struct PV_OptionalValue {
    bool present;
    double value;
} PV_OptionalValue;

typedef struct PV_CoursePoint {
    const char* linkText;
    double longitude;
    double latitude;
    double x; /* 2D map model */
    double y;
    int32_t flags;
    int64_t timeMs; /* milliseconds since 1970 UTC */
    bool hasTime;
    PV_OptionalValue values[6];
    bool hasLinkedId;
    int64_t linkedId;
    int32_t bridgeMode;
} PV_CoursePoint;

typedef struct PV_Course {
    const char* text1;  /* empty */
    const char* text2;  /* empty */
    const char* text3;  /* empty */
    int32_t kind;       /* 2 */
    int16_t reserved1;  /* 0 */
    int32_t reserved2;  /* 0 */
    int16_t reserved3;  /* 0 */
    uint8_t reserved4;  /* 1 */
    int16_t reserved5;  /* 0 */
    int32_t reserved6;  /* 0 */
    int32_t reserved7;  /* 0 */
    uint8_t reserved8;  /* 0 */
    bool isProjectLine; /* set by the library; false when made by the program */
    const PV_CoursePoint* points;
    int32_t pointCount;
    const char* name;
    const char* remark;
    const char* text4; /* empty */
    int64_t id;
} PV_Course;

/* A picture the library lays over the 3D view. */
typedef struct PV_OverlayImage {
    int32_t mode; /* 1 or 2; other values leave the picture where it is */
    int32_t left; /* mode 1: from the left display edge */
    int32_t top;  /* mode 1: from the top display edge */
    int32_t marginLeft, marginTop, marginRight, marginBottom; /* mode 2, -1 unset */
    bool keepClearOfBand;                                     /* mode 2 */
    int32_t bytesPerPixel;
    int32_t format1, format2;
    int32_t width, height;
    const unsigned char* pixels; /* width x height x bytesPerPixel bytes */
} PV_OverlayImage;

/* Entry points. */
typedef int32_t (*PV_GetDLLVersionFn)(void);
typedef void (*PV_InitializeFn)(void* application, void* window2D, void* window3D, int32_t mode);
typedef void (*PV_InitCoordManagerFn)(int32_t system2D, int32_t zone2D, PV_BBox2D extent3D);
typedef void (*PV_SetCourseHeadersFn)(const PV_CourseHeader* headers, int32_t count);
typedef bool (*PV_ExecuteFn)(void);

/* Callbacks, in the order of their setters. */
typedef void (*PV_CloseCallback)(void);
typedef const PV_Course* (*PV_GetPathCallback)(const char* idText, int32_t* product);
typedef int32_t (*PV_ReturnWin2DCallback)(void);
typedef void (*PV_ReturnWin3DCallback)(void);
typedef void (*PV_SetPositionCallback)(double longitude, double latitude, int32_t rider);
typedef void (*PV_Set3DPositionCallback)(double eyeX, double eyeY, double eyeZ, double x, double y, double z);
typedef bool (*PV_Center2DOnBBoxCallback)(PV_BBox2D box);
typedef void (*PV_ShowPathCallback)(const PV_Course* course);
typedef void (*PV_Update2DCallback)(void);
typedef void (*PV_Update3DCallback)(void);
typedef PV_Point3D (*PV_Get3DFrom2DCallback)(double longitude, double latitude);
typedef int32_t (*PV_HideAllPositionsCallback)(void);
typedef void (*PV_SetPositionNameCallback)(const char* name, int32_t rider);
typedef int32_t (*PV_SetPositionSizeCallback)(double scale, double distance);
typedef int32_t (*PV_GetLangIDCallback)(void);
typedef const char* (*PV_GetActLanguageShortNameCallback)(void);
typedef void (*PV_ShowInlayPOICallback)(int32_t id);
typedef void (*PV_ShowBottomBackgroundCallback)(void);
typedef void (*PV_HideInlayPOIsCallback)(void);
typedef void (*PV_HideInlayPOICallback)(int32_t id);
typedef void (*PV_SetInlayPOIPositionsCallback)(void);
typedef bool (*PV_SetInlayPOITextCallback)(int32_t id, const char* first, const char* second);
typedef int32_t (*PV_GetNumProductsCallback)(void);
typedef const char* (*PV_GetProductNameCallback)(int32_t index);
typedef int32_t (*PV_GetActiveProductCallback)(void);
typedef void (*PV_SelectProductCallback)(int32_t index);
typedef bool (*PV_GetProductLocal2DCallback)(int32_t index, int32_t* system, int32_t* zone);
typedef const char* (*PV_GetProductHeightMapCallback)(int32_t index);
/* Writes at most `capacity` product indexes and returns how many there are. */
typedef int32_t (*PV_GetPossibleProductsCallback)(const PV_Course* course, int32_t* products,
                                                  int32_t capacity);
/* Points at the project's point records and returns their number. */
typedef int32_t (*PV_GetPOIsFromVOCallback)(const PV_PointRecord** points);
typedef void (*PV_PositionImagesCallback)(int32_t rider, const char* file2D, const char* file3D);
typedef void (*PV_SetOverlayImageCallback)(int32_t id, const PV_OverlayImage* image);
typedef void (*PV_DelOverlayImageCallback)(int32_t id);
typedef void (*PV_SetOverlayImageVisibleCallback)(int32_t id, bool visible);
typedef void (*PV_GetDisplayInformationCallback)(int32_t* width, int32_t* height);

/* The setters: each takes one callback of its kind. */
#define PV_SETTER_LIST(X)                                                        \
    X(PV_SetCloseCallback, PV_CloseCallback)                                     \
    X(PV_SetGetPathCallback, PV_GetPathCallback)                                 \
    X(PV_SetReturnWin2DCallback, PV_ReturnWin2DCallback)                         \
    X(PV_SetReturnWin3DCallback, PV_ReturnWin3DCallback)                         \
    X(PV_SetSetPositionCallback, PV_SetPositionCallback)                         \
    X(PV_SetSet3DPositionCallback, PV_Set3DPositionCallback)                     \
    X(PV_SetCenter2DOnBBoxCallback, PV_Center2DOnBBoxCallback)                   \
    X(PV_SetShowPathCallback, PV_ShowPathCallback)                               \
    X(PV_SetUpdate2DCallback, PV_Update2DCallback)                               \
    X(PV_SetUpdate3DCallback, PV_Update3DCallback)                               \
    X(PV_SetGet3DFrom2DCallback, PV_Get3DFrom2DCallback)                         \
    X(PV_SetHideAllPositionsCallback, PV_HideAllPositionsCallback)               \
    X(PV_SetSetPositionNameCallback, PV_SetPositionNameCallback)                 \
    X(PV_SetSetPositionSizeCallback, PV_SetPositionSizeCallback)                 \
    X(PV_SetGetLangIDCallback, PV_GetLangIDCallback)                             \
    X(PV_SetGetActLanguageShortNameCallback, PV_GetActLanguageShortNameCallback) \
    X(PV_SetShowInlayPOICallback, PV_ShowInlayPOICallback)                       \
    X(PV_SetShowBottomBackgroundCallback, PV_ShowBottomBackgroundCallback)       \
    X(PV_SetHideInlayPOIsCallback, PV_HideInlayPOIsCallback)                     \
    X(PV_SetHideInlayPOICallback, PV_HideInlayPOICallback)                       \
    X(PV_SetSetInlayPOIPositionsCallback, PV_SetInlayPOIPositionsCallback)       \
    X(PV_SetSetInlayPOITextCallback, PV_SetInlayPOITextCallback)                 \
    X(PV_SetGetNumProductsCallback, PV_GetNumProductsCallback)                   \
    X(PV_SetGetProductNameCallback, PV_GetProductNameCallback)                   \
    X(PV_SetGetActiveProductCallback, PV_GetActiveProductCallback)               \
    X(PV_SetSelectProductCallback, PV_SelectProductCallback)                     \
    X(PV_SetGetProductLocal2DCallback, PV_GetProductLocal2DCallback)             \
    X(PV_SetGetProductHeightMapCallback, PV_GetProductHeightMapCallback)         \
    X(PV_SetGetPossibleProductsCallback, PV_GetPossibleProductsCallback)         \
    X(PV_SetGetPOIsFromVOCallback, PV_GetPOIsFromVOCallback)                     \
    X(PV_SetPositionImagesCallback, PV_PositionImagesCallback)                   \
    X(PV_SetSetOverlayImageCallback, PV_SetOverlayImageCallback)                 \
    X(PV_SetDelOverlayImageCallback, PV_DelOverlayImageCallback)                 \
    X(PV_SetSetOverlayImageVisibleCallback, PV_SetOverlayImageVisibleCallback)   \
    X(PV_SetGetDisplayInformationCallback, PV_GetDisplayInformationCallback)

#ifdef __cplusplus
}
#endif
