#pragma once

// libharmlet is built with hidden visibility; only what carries HARMLET_API is exported.
#define HARMLET_API __attribute__((visibility("default")))
