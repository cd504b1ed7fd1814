/*
 * Maps a response table index to an audit class, first by the table's redirect set and then by the
 * code's range.
 */
#include "sitedata/response_class.h"

#include "sitedata/response_code.h"

namespace velmora {

TResponseClass ResponseClassOf(uint8_t index) {
  if (ResponseIndexIsRedirect(index)) return TResponseClass::Redirect;
  const int code = ResponseIndexToCode(index);
  // -1 and 0 are checked before the other negative codes, all of which are Network.
  if (code == -1 || code == 0) return TResponseClass::None;
  if (code < 0) return TResponseClass::Network;
  if (code < 300) return TResponseClass::Success;
  if (code < 400) return TResponseClass::Redirect;
  if (code < 500) return TResponseClass::ClientError;
  return TResponseClass::ServerError;
}

}  // namespace velmora
