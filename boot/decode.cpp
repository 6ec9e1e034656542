// The adapter to the LZMA SDK's decoder. Left to itself the decoder would refuse three things that
// the loader accepts and pass one that it must not; each is put right where it is marked below.
#include "boot/decode.h"

#include "boot/state.h"
#include "startup/memory_map.h"

#include <LzmaDec.h>

namespace {

// What the decoder leaves in remainLen after an end marker: one more than the longest match.
constexpr unsigned end_marker_seen = 274;

} // namespace

decode_result decode_kernel() {
    decoder_record& state = loader_state.decoder_state;
    state.prob_array = place::lzma_workspace();

    // 1. The output is the dictionary, so no distance is too long that stays inside it.
    CLzmaDec decoder;
    decoder.prop = {state.lc, state.lp, state.pb, UINT32_MAX};
    decoder.probs = state.prob_array;
    decoder.dic = place::kernel_room();
    decoder.dicBufSize = loader_state.kernel_size;
    LzmaDec_Init(&decoder);

    // 2. The first coded byte carries nothing and may have any value; the decoder is handed the 0
    // that it insists on, as if it had already read it.
    if (loader_state.stream_remaining == 0)
        return decode_result::data_error;
    decoder.tempBuf[0] = 0;
    decoder.tempBufSize = 1;
    const uint8_t* input = loader_state.stream_cursor + 1;
    SizeT input_length = loader_state.stream_remaining - 1;

    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToDic(&decoder, decoder.dicBufSize, input, &input_length,
                                            LZMA_FINISH_ANY, &status);

    // 3. An end marker ends the data well, whatever is left in the range decoder.
    if (decoder.remainLen == end_marker_seen)
        return decode_result::success;

    // 4. The decoder calls it SZ_OK when it waits for more input, but there is no more.
    if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
        return decode_result::data_error;
    return decode_result::success;
}
