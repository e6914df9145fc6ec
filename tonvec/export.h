#pragma once

// libtonvec is built with hidden visibility; only what carries TONVEC_API is exported.
#define TONVEC_API __attribute__((visibility("default")))
