/*
 * Serialises a command list in order into one length-prefixed block, refusing a list too long for
 * the prefix before any byte is written.
 */
#include "tools/writers/ImfWriter.h"

#include "tools/writers/ByteWriter.h"

namespace velmora {

std::vector<std::uint8_t> WriteImfChunk(const std::vector<ImfCommand>& commands) {
    // At most 16383 commands fit: 2 + 16383 * 4 = 65534.
    const std::size_t length = 2 + commands.size() * 4;
    if (length > 0xFFFF)
        throw WriterError("WriteImfChunk: " + std::to_string(commands.size()) +
                          " commands do not fit a 16-bit length");
    ByteWriter out;
    out.U16(static_cast<std::uint32_t>(length));
    for (const ImfCommand& command : commands) {
        out.U8(command.Register);
        out.U8(command.Value);
        out.U16(command.Delay);
    }
    return out.Take();
}

} // namespace velmora
