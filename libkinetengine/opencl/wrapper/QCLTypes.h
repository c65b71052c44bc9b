#pragma once
// Common include of the engine's thin OpenCL layer: the C API at version 1.2.

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

// The text name of an OpenCL status code ("CL_INVALID_VALUE"), or "CL_UNKNOWN_ERROR(<n>)".
const char* qclErrorName(int code);
