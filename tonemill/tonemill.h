// tonemill: conversion of IMF music and AdLib sound effects to 16-bit PCM.
#pragma once

#define TONEMILL_EXPORT extern "C" __attribute__((visibility("default")))
