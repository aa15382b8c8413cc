#include "effects/resample_passes.h"

#include <immintrin.h>

#include <atomic>
#include <cmath>
#include <cstring>

// The loops below use separate multiply and add instructions on purpose: a fused
// multiply-add rounds once instead of twice and would change some results.

namespace qv {

namespace {

uint8_t RoundClamp(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return static_cast<uint8_t>(std::nearbyint(sum));  // halves to even
}

// B, G, R bytes to four floats a pixel (the fourth 0), so one vector load takes a pixel.
void SpreadRow(const uint8_t* in, int width, float* out) {
  for (int x = 0; x < width; ++x) {
    out[4 * x] = in[3 * x];
    out[4 * x + 1] = in[3 * x + 1];
    out[4 * x + 2] = in[3 * x + 2];
    out[4 * x + 3] = 0.0f;
  }
}

void VerticalScalar(const uint8_t* const* rows, const float* weights, int n, int from, int to,
                    uint8_t* out) {
  for (int e = from; e < to; ++e) {
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) {
      float term = weights[k] * static_cast<float>(rows[k][e]);
      sum = sum + term;
    }
    out[e] = RoundClamp(sum);
  }
}

// 16 bytes at a time with SSE2, which every x86-64 processor has.
int VerticalSse2(const uint8_t* const* rows, const float* weights, int n, int count, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  int e = 0;
  for (; e + 16 <= count; e += 16) {
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int k = 0; k < n; ++k) {
      __m128 w = _mm_set1_ps(weights[k]);
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + e));
      __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
      a0 = _mm_add_ps(a0, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero))));
      a1 = _mm_add_ps(a1, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
      a2 = _mm_add_ps(a2, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
      a3 = _mm_add_ps(a3, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
    }
    // Conversion rounds halves to even; the packs clamp to 0..255.
    __m128i p01 = _mm_packs_epi32(_mm_cvtps_epi32(a0), _mm_cvtps_epi32(a1));
    __m128i p23 = _mm_packs_epi32(_mm_cvtps_epi32(a2), _mm_cvtps_epi32(a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), _mm_packus_epi16(p01, p23));
  }
  return e;
}

__attribute__((target("avx2"))) __m256 Widen8(const uint8_t* p) {
  __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
}

// 32 bytes at a time where the processor has AVX2.
__attribute__((target("avx2"))) int VerticalAvx2(const uint8_t* const* rows, const float* weights,
                                                 int n, int count, uint8_t* out) {
  int e = 0;
  for (; e + 32 <= count; e += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int k = 0; k < n; ++k) {
      __m256 w = _mm256_set1_ps(weights[k]);
      const uint8_t* p = rows[k] + e;
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(w, Widen8(p)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(w, Widen8(p + 8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(w, Widen8(p + 16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(w, Widen8(p + 24)));
    }
    __m256i p01 = _mm256_packs_epi32(_mm256_cvtps_epi32(a0), _mm256_cvtps_epi32(a1));
    __m256i p23 = _mm256_packs_epi32(_mm256_cvtps_epi32(a2), _mm256_cvtps_epi32(a3));
    __m256i bytes = _mm256_packus_epi16(p01, p23);
    // The packs work within 128-bit halves; put the eight groups of four back in order.
    bytes = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + e), bytes);
  }
  return e;
}

std::atomic<bool> baselineOnly{false};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !baselineOnly.load(std::memory_order_relaxed);
}

// Four rows interleaved: pixel x of rows 0..3 as 16 consecutive floats, so one 256-bit load
// takes the pixel of two rows. Four pixels of a row go from 12 bytes to floats in a few
// instructions; the last pixels, where a 16-byte load would pass the row, go one by one.
__attribute__((target("avx2"))) void SpreadFourRows(const uint8_t* const in[4], int width,
                                                    float* out) {
  const __m128i expand = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4) {
    for (int r = 0; r < 4; ++r) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[r] + 3 * x));
      bytes = _mm_shuffle_epi8(bytes, expand);
      __m256 p01 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
      __m256 p23 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)));
      float* q = out + 16 * static_cast<size_t>(x) + 4 * r;
      _mm_storeu_ps(q, _mm256_castps256_ps128(p01));
      _mm_storeu_ps(q + 16, _mm256_extractf128_ps(p01, 1));
      _mm_storeu_ps(q + 32, _mm256_castps256_ps128(p23));
      _mm_storeu_ps(q + 48, _mm256_extractf128_ps(p23, 1));
    }
  }
  for (; x < width; ++x)
    for (int r = 0; r < 4; ++r) {
      const uint8_t* p = in[r] + 3 * x;
      float* q = out + 16 * static_cast<size_t>(x) + 4 * r;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      q[3] = 0.0f;
    }
}

__attribute__((target("avx2"))) void StorePixelPair(__m256 sum, uint8_t* first, uint8_t* second) {
  __m256i v = _mm256_cvtps_epi32(sum);
  v = _mm256_packus_epi16(_mm256_packs_epi32(v, v), v);
  uint32_t a = static_cast<uint32_t>(_mm256_extract_epi32(v, 0));
  uint32_t b = static_cast<uint32_t>(_mm256_extract_epi32(v, 4));
  std::memcpy(first, &a, 4);
  std::memcpy(second, &b, 4);
}

// Four target pixels of four rows at once: eight independent sums hide the latency of the
// additions, each sum still taken in its list's order.
__attribute__((target("avx2"))) void HorizontalFourAvx2(const uint8_t* const in[4], int width,
                                                        const TPaddedContributors& lists,
                                                        float* scratch, uint8_t* const out[4]) {
  SpreadFourRows(in, width, scratch);
  const int n = lists.Length;
  int i = 0;
  for (; i + 4 <= lists.Count; i += 4) {
    __m256 s[8];
    for (auto& v : s) v = _mm256_setzero_ps();
    const int32_t* pix = lists.Pixels.data() + static_cast<size_t>(i) * n;
    const float* wt = lists.Weights.data() + static_cast<size_t>(i) * n;
    for (int k = 0; k < n; ++k) {
      for (int q = 0; q < 4; ++q) {
        __m256 w = _mm256_set1_ps(wt[q * n + k]);
        const float* p = scratch + 16 * static_cast<size_t>(pix[q * n + k]);
        s[2 * q] = _mm256_add_ps(s[2 * q], _mm256_mul_ps(w, _mm256_loadu_ps(p)));
        s[2 * q + 1] = _mm256_add_ps(s[2 * q + 1], _mm256_mul_ps(w, _mm256_loadu_ps(p + 8)));
      }
    }
    for (int q = 0; q < 4; ++q) {
      size_t at = 3 * static_cast<size_t>(i + q);
      StorePixelPair(s[2 * q], out[0] + at, out[1] + at);
      StorePixelPair(s[2 * q + 1], out[2] + at, out[3] + at);
    }
  }
  for (; i < lists.Count; ++i) {
    __m256 s01 = _mm256_setzero_ps(), s23 = s01;
    for (int k = 0; k < n; ++k) {
      size_t at = static_cast<size_t>(i) * n + k;
      __m256 w = _mm256_set1_ps(lists.Weights[at]);
      const float* p = scratch + 16 * static_cast<size_t>(lists.Pixels[at]);
      s01 = _mm256_add_ps(s01, _mm256_mul_ps(w, _mm256_loadu_ps(p)));
      s23 = _mm256_add_ps(s23, _mm256_mul_ps(w, _mm256_loadu_ps(p + 8)));
    }
    size_t at = 3 * static_cast<size_t>(i);
    StorePixelPair(s01, out[0] + at, out[1] + at);
    StorePixelPair(s23, out[2] + at, out[3] + at);
  }
}

}  // namespace

void UseBaselineSimdOnly(bool on) {
  baselineOnly.store(on);
}

bool ResampleFourRowsHorizontal(const uint8_t* const in[4], int sourceWidth,
                                const TPaddedContributors& lists, float* scratch,
                                uint8_t* const out[4]) {
  if (!HasAvx2()) return false;
  HorizontalFourAvx2(in, sourceWidth, lists, scratch, out);
  return true;
}

void ResampleRowHorizontal(const uint8_t* in, int sourceWidth, const TContributorLists& lists,
                           float* scratch, uint8_t* out) {
  SpreadRow(in, sourceWidth, scratch);
  int count = lists.Count();
  for (int i = 0; i < count; ++i) {
    const TContributor* c = lists.Begin(i);
    int n = lists.Size(i);
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < n; ++k) {
      __m128 term = _mm_mul_ps(_mm_set1_ps(c[k].Weight), _mm_loadu_ps(scratch + 4 * c[k].Pixel));
      sum = _mm_add_ps(sum, term);
    }
    __m128i v = _mm_cvtps_epi32(sum);
    v = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    uint32_t pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    // Four bytes written, three kept: the next pixel overwrites the fourth.
    std::memcpy(out + 3 * static_cast<size_t>(i), &pixel, 4);
  }
}

void ResampleRowVertical(const uint8_t* const* rows, const float* weights, int n, int count,
                         uint8_t* out) {
  int done = HasAvx2() ? VerticalAvx2(rows, weights, n, count, out)
                       : VerticalSse2(rows, weights, n, count, out);
  VerticalScalar(rows, weights, n, done, count, out);
}

}  // namespace qv
