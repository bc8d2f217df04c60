// The DOS error numbers of the failures this system can meet. Every layer
// speaks them: the hosts return them, the fatal report shows their texts.
#ifndef KORVA_GROUND_DOS_ERRORS_H_
#define KORVA_GROUND_DOS_ERRORS_H_

namespace korva {
namespace err {

inline constexpr int kIllegalArgument = 5;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceFault = 25;
inline constexpr int kBadFileName = 52;  // empty name or bad channel
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kMalformedName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;

}  // namespace err
}  // namespace korva

#endif  // KORVA_GROUND_DOS_ERRORS_H_
