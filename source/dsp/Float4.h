#pragma once

// Four floats worked on at once: SSE registers on x86, four plain floats
// elsewhere (which the compiler may vectorise as it sees fit). Each lane's
// arithmetic is the plain float arithmetic, so results match scalar code bit
// for bit.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ONDREL_FLOAT4_SSE 1
 #include <emmintrin.h>
#else
 #define ONDREL_FLOAT4_SSE 0
#endif

struct Float4
{
#if ONDREL_FLOAT4_SSE
    __m128 v;

    static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    // All bits set in the lanes that are true, for select.
    static Float4 mask (bool a, bool b, bool c, bool d) noexcept
    {
        return { _mm_castsi128_ps (_mm_setr_epi32 (-(int) a, -(int) b, -(int) c, -(int) d)) };
    }
    static Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)) };
    }
    // a0 a1 b0 b1, and a2 a3 b0 b1.
    static Float4 lowHalves (Float4 a, Float4 b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    static Float4 highThenLow (Float4 a, Float4 b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    // Rows become columns: a holds element 0 of each, b element 1, and so on.
    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
    }
#else
    float v[4];

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    // Here a mask holds 1 for true and 0 for false.
    static Float4 mask (bool a, bool b, bool c, bool d) noexcept { return { { a ? 1.0f : 0.0f, b ? 1.0f : 0.0f, c ? 1.0f : 0.0f, d ? 1.0f : 0.0f } }; }
    static Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = mask.v[i] != 0.0f ? ifTrue.v[i] : ifFalse.v[i];
        return r;
    }
    static Float4 lowHalves (Float4 a, Float4 b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
    static Float4 highThenLow (Float4 a, Float4 b) noexcept { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }

    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        const Float4 r[4] = { a, b, c, d };
        Float4* out[4] = { &a, &b, &c, &d };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out[i]->v[j] = r[j].v[i];
    }
#endif

    static Float4 zero() noexcept { return broadcast (0.0f); }

    // For the framework's denormal guard, which adds and subtracts a constant.
    Float4& operator+= (float x) noexcept { return *this = *this + broadcast (x); }
    Float4& operator-= (float x) noexcept { return *this = *this - broadcast (x); }
};
