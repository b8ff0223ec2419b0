// K-weighted loudness (ITU-R BS.1770), shared by the sound generator, which
// levels its sounds with it, and measure_sounds, which checks the built ones.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

typedef std::vector<double> Signal;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of the K-weighting (ITU-R BS.1770), from their analogue
// prototypes so that any sample rate gets its own coefficients.
inline void k_filters(double rate, Biquad *shelf, Biquad *highpass)
{
    double f0 = 1681.974450955533, G = 3.999843853973347, Q = 0.7071752369554196;
    double K = std::tan(M_PI * f0 / rate), Vh = std::pow(10.0, G / 20), Vb = std::pow(Vh, 0.4996667741545416);
    double a0 = 1 + K / Q + K * K;
    *shelf = Biquad{(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
                    2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
    f0 = 38.13547087602444, Q = 0.5003270373238773;
    K = std::tan(M_PI * f0 / rate);
    a0 = 1 + K / Q + K * K;
    *highpass = Biquad{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}

// Squares of the K-weighted signal, followed by `tail` seconds of silence.
inline Signal k_squares(const Signal &x, double rate, double tail)
{
    Biquad s, h;
    k_filters(rate, &s, &h);
    size_t n = x.size() + (size_t)(tail * rate);
    Signal z(n);
    for (size_t i = 0; i < n; i++) {
        double v = h.run(s.run(i < x.size() ? x[i] : 0.0));
        z[i] = v * v;
    }
    return z;
}

inline double lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10 * std::log10(mean_square) : -200; }

struct Loudness {
    double integrated;  // gated over 400 ms blocks; a sound shorter than one block: over its length
    double loudest;     // the loudest 400 ms window, silence after the sound
};

// x is played on two channels with these gains; their powers add.
inline Loudness loudness(const Signal &x, double rate, double gain_l, double gain_r)
{
    const double g = gain_l * gain_l + gain_r * gain_r;
    Signal z = k_squares(x, rate, 0.4);
    const size_t block = (size_t)std::lround(0.4 * rate), hop = (size_t)std::lround(0.1 * rate);
    std::vector<double> sum(z.size() + 1, 0.0);
    for (size_t i = 0; i < z.size(); i++) sum[i + 1] = sum[i] + z[i];
    auto mean = [&](size_t a, size_t len) { return g * (sum[a + len] - sum[a]) / len; };
    Loudness L;
    if (x.size() < block) {
        L.integrated = lufs(mean(0, x.size()));
    } else {
        std::vector<double> blocks;
        for (size_t a = 0; a + block <= x.size(); a += hop) blocks.push_back(mean(a, block));
        double total = 0;
        int n = 0;
        for (double b : blocks)
            if (lufs(b) > -70) total += b, n++;
        double gate = n ? lufs(total / n) - 10 : -70;
        total = 0, n = 0;
        for (double b : blocks)
            if (lufs(b) > -70 && lufs(b) > gate) total += b, n++;
        L.integrated = n ? lufs(total / n) : -200;
    }
    double best = 0;
    const size_t step = std::max<size_t>(1, (size_t)(0.01 * rate));
    for (size_t a = 0; a + block <= z.size(); a += step) best = std::max(best, mean(a, block));
    L.loudest = lufs(best);
    return L;
}

