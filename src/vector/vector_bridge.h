// Hand-off of metafile handles to and from the optional vector engine.
#pragma once
#include <cstdint>
#include "zephwin.h"
#include "zephwmf.h"

int32_t VectorLoadEmf(FltLoadRequest *request, HENHMETAFILE emf);
int32_t VectorLoadWmf(FltLoadRequest *request, HMETAFILE wmf);
int32_t VectorSave(FltSaveRequest *request);
