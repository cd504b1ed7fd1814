#pragma once

// The system's own response codes for requests that got no HTTP answer, shared by the
// web engines that set them and the retry procedure that reads them.

namespace velmora {

// The body (or its inflated form) passed the project's size limit or a sane ratio.
inline constexpr int kResponseTooLarge = -12;
inline constexpr int kCommErrorSocket = -10;
inline constexpr int kCommErrorDecompress = -7;
inline constexpr int kTimeoutRead = -6;
inline constexpr int kTimeoutConnect = -5;
inline constexpr int kCommError = -4;
inline constexpr int kTimeoutGeneric = -3;

}  // namespace velmora
