/*
 * Derives a full set of interface colours from one seed colour. The seed is converted from sRGB
 * through linear light and XYZ to CIE Lab, where its hue and chroma are taken. These set up
 * palettes, and each role is a palette sampled at a fixed tone, meaning Lab lightness from 0
 * (black) to 100 (white). Sampling runs the conversion backwards and lowers chroma where the
 * screen cannot show the colour.
 */
#include "ui/theme/color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// D65 white point.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

double linearize(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Inverse of linearize; the thresholds correspond, since 0.04045 / 12.92 is about 0.0031308.
double delinearize(double channel) {
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

double labF(double t) {
    // The straight line replaces the cube root near black, and both give 6/29 (about 0.207) at the
    // threshold e.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double cube = f * f * f;
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

struct Lab {
    double l, a, b;
};

Lab labOf(const QColor& color) {
    const double r = linearize(color.redF()), g = linearize(color.greenF()), b = linearize(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; channels may fall outside 0..1.
std::array<double, 3> linearRgbOf(const Lab& lab) {
    // Lightness alone fixes fy; a and b then shift fx and fz away from it.
    const double fy = (lab.l + 16.0) / 116.0, fx = fy + lab.a / 500.0, fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * kXn, y = labFInverse(fy) * kYn, z = labFInverse(fz) * kZn;
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3>& rgb) {
    // The small tolerance keeps rounding errors from rejecting colours on the edge of the gamut.
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -1e-9 && c <= 1.0 + 1e-9; });
}

struct TonalPalette {
    double hue, chroma;
    QColor operator()(double tone) const { return toneOf(hue, chroma, tone); }
};

} // namespace

QColor toneOf(double hueDegrees, double chroma, double tone) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    auto at = [&](double c) { return linearRgbOf({tone, c * std::cos(h), c * std::sin(h)}); };
    double low = 0.0, high = chroma;
    if (!inGamut(at(high))) {
        // Bisects for the largest chroma that fits, keeping hue and tone. Forty halvings leave a
        // negligible gap, and taking low ends on the fitting side; if no midpoint fits, low stays
        // 0, a grey.
        for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2.0;
            (inGamut(at(mid)) ? low : high) = mid;
        }
        high = low;
    }
    const auto rgb = at(high);
    auto channel = [](double c) { return std::clamp(delinearize(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

double toneOf(const QColor& color) {
    return labOf(color).l;
}

ColorScheme ColorScheme::fromSeed(const QColor& seed) {
    const Lab lab = labOf(seed);
    double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    // atan2 yields -180 to 180, so -30 becomes 330.
    if (hue < 0) {
        hue += 360.0;
    }
    const double chroma = std::hypot(lab.a, lab.b);
    // The floor of 48 keeps the primary colourful for a dull seed: chroma 20 is raised to 48,
    // while 70 stays.
    const TonalPalette p{hue, std::max(chroma, 48.0)};
    const TonalPalette s{hue, 16.0};
    // Wraps past a full turn: hue 330 gives 30.
    const TonalPalette t{std::fmod(hue + 60.0, 360.0), 24.0};
    const TonalPalette n{hue, 4.0};
    const TonalPalette nv{hue, 8.0};
    // Fixed values, so error colours do not follow the seed.
    const TonalPalette e{25.0, 84.0};

    ColorScheme c;
    // The seed's own lightness is not used. Tones are paired for contrast: 40 under 100, and 90
    // under 10.
    c.primary = p(40), c.onPrimary = p(100), c.primaryContainer = p(90), c.onPrimaryContainer = p(10);
    c.secondary = s(40), c.onSecondary = s(100), c.secondaryContainer = s(90), c.onSecondaryContainer = s(10);
    c.tertiary = t(40), c.onTertiary = t(100), c.tertiaryContainer = t(90), c.onTertiaryContainer = t(10);
    c.error = e(40), c.onError = e(100), c.errorContainer = e(90), c.onErrorContainer = e(10);
    c.background = n(99), c.onBackground = n(10), c.surface = n(99), c.onSurface = n(10);
    c.surfaceVariant = nv(90), c.onSurfaceVariant = nv(30), c.outline = nv(50), c.outlineVariant = nv(80);
    c.inverseSurface = n(20), c.onInverseSurface = n(95), c.inversePrimary = p(80);
    c.shadow = n(0), c.scrim = n(0);
    return c;
}
