#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ROVUROD3_DOUBLE_PAIR_SSE2 1
#else
#define ROVUROD3_DOUBLE_PAIR_SSE2 0
#endif

// Two doubles side by side, one per channel, so that one instruction does the arithmetic of both.
// Each lane comes out bit for bit as the same double arithmetic done on its own: SSE2 rounds each
// lane exactly as the scalar instructions round a double, and elsewhere the pair is two doubles.
class DoublePair
{
public:
    DoublePair() noexcept = default;

#if ROVUROD3_DOUBLE_PAIR_SSE2
    DoublePair (double left, double right) noexcept : lanes (_mm_setr_pd (left, right)) {}

    double left() const noexcept
    {
        return _mm_cvtsd_f64 (lanes);
    }
    double right() const noexcept
    {
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (lanes, lanes));
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return _mm_add_pd (a.lanes, b.lanes);
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return _mm_sub_pd (a.lanes, b.lanes);
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return _mm_mul_pd (a.lanes, b.lanes);
    }

private:
    DoublePair (__m128d both) noexcept : lanes (both) {}

    __m128d lanes;
#else
    DoublePair (double left, double right) noexcept : l (left), r (right) {}

    double left() const noexcept
    {
        return l;
    }
    double right() const noexcept
    {
        return r;
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return { a.l + b.l, a.r + b.r };
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return { a.l - b.l, a.r - b.r };
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return { a.l * b.l, a.r * b.r };
    }

private:
    double l, r;
#endif
};
