// The stream that the build has checked, byte for byte. loader.ld gives it its place and its name.

        .section .stream, "a"
        .incbin "stream.lzma"
