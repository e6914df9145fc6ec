#pragma once

// Test support for the style recommendation: embeddings at a chosen angle from a given one.

#include <cmath>
#include <cstddef>
#include <vector>

namespace crateloom::testing {

// along * v + aside * u, where u is as long as v and at right angles to it: the cosine with v
// is along / sqrt(along^2 + aside^2).
inline std::vector<float> awayFrom(const std::vector<float>& v, float along, float aside) {
    std::vector<double> u(v.size());
    double dot = 0.0;
    double norm = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        u[i] = i % 2 ? 1.0 : -1.0;
        dot += u[i] * v[i];
        norm += double(v[i]) * v[i];
    }
    double uNorm = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        u[i] -= dot / norm * v[i];
        uNorm += u[i] * u[i];
    }
    std::vector<float> result(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        result[i] = static_cast<float>(along * v[i] + aside * u[i] * std::sqrt(norm / uNorm));
    }
    return result;
}

}  // namespace crateloom::testing
