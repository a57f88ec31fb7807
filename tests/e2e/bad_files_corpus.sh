# Makes damaged and hostile versions of the optional files that lie beside the program: splash
# pictures, the pointer file and the skin, including links to a pipe that would block a reader. Generated rather than kept, so the repository holds
# no binaries; everything but the random bytes is the same on every run.
#   source bad_files_corpus.sh; make_bad_files FOLDER
# leaves one folder per case in FOLDER, laid out as beside the executable (Splash/, HAND-M.CUR,
# x/o.cjs), and lists the case names on standard output.
# Needs bash, coreutils (basenc, head, dd, mkfifo, ln) and ImageMagick's convert.

# shellcheck shell=bash

# hex_out FILE HEX...: writes the bytes spelled in hex (blanks ignored).
hex_out() {
    local file=$1
    shift
    local hex="$*"
    hex=${hex// /}
    printf '%s' "${hex^^}" | basenc --base16 -d >"$file"
}

# le16 / le32 / be32 NUMBER: the number's bytes in hex.
le16() { printf '%02X%02X' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '%02X%02X%02X%02X' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
be32() { printf '%02X%02X%02X%02X' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }

# repeat_hex COUNT HEX: HEX written COUNT times.
repeat_hex() {
    local out="" i
    for ((i = 0; i < $1; i++)); do out+=$2; done
    printf '%s' "$out"
}

# crc32 HEX: the CRC-32 (as in PNG and zip) of the bytes, in hex.
crc32() {
    local hex=$1 crc=0xFFFFFFFF i k
    for ((i = 0; i < ${#hex}; i += 2)); do
        crc=$((crc ^ 16#${hex:i:2}))
        for ((k = 0; k < 8; k++)); do
            if ((crc & 1)); then
                crc=$(((crc >> 1) ^ 0xEDB88320))
            else
                crc=$((crc >> 1))
            fi
        done
    done
    printf '%08X' $((crc ^ 0xFFFFFFFF))
}

# cursor_hex WIDTH HEIGHT HOTSPOT_X HOTSPOT_Y: a one-image cursor file with a 1-bit bitmap (a
# checker pattern, opaque), in hex.
cursor_hex() {
    local w=$1 h=$2 row_bytes mask_bytes image_size
    # Rows are padded to whole 32-bit words.
    # shellcheck disable=SC2017
    row_bytes=$(((w + 31) / 32 * 4))
    mask_bytes=$row_bytes
    image_size=$((40 + 8 + (row_bytes + mask_bytes) * h))
    printf '%s' 000002000100 \
        "$(printf '%02X%02X' $((w % 256)) $((h % 256)))" 0200 \
        "$(le16 "$3")" "$(le16 "$4")" "$(le32 $image_size)" "$(le32 22)" \
        "$(le32 40)" "$(le32 "$w")" "$(le32 $((2 * h)))" "$(le16 1)" "$(le16 1)" \
        "$(le32 0)" "$(le32 0)" "$(le32 0)" "$(le32 0)" "$(le32 0)" "$(le32 0)" \
        00000000 FFFFFF00 \
        "$(repeat_hex $((row_bytes * h / 2)) AA55)" "$(repeat_hex $((mask_bytes * h)) 00)"
}

# png_claiming FILE WIDTH HEIGHT: a PNG whose header (with a correct checksum) claims the size,
# followed by no picture data.
png_claiming() {
    local ihdr
    ihdr="49484452$(be32 "$2")$(be32 "$3")0802000000"
    hex_out "$1" 89504E470D0A1A0A 0000000D "$ihdr" "$(crc32 "$ihdr")" 0000000049454E44AE426082
}

# bmp_claiming FILE WIDTH HEIGHT: a 24-bit bitmap header claiming the size, 16 bytes of pixels.
bmp_claiming() {
    hex_out "$1" 424D "$(le32 70)" 00000000 "$(le32 54)" \
        "$(le32 40)" "$(le32 "$2")" "$(le32 "$3")" "$(le16 1)" "$(le16 24)" \
        "$(le32 0)" "$(le32 0)" "$(le32 2835)" "$(le32 2835)" "$(le32 0)" "$(le32 0)" \
        "$(repeat_hex 16 7F)"
}

# gif_claiming FILE WIDTH HEIGHT: a GIF whose screen and image claim the size, with one pixel's
# worth of data.
gif_claiming() {
    hex_out "$1" 474946383961 "$(le16 "$2")" "$(le16 "$3")" F00000 000000FFFFFF \
        2C 00000000 "$(le16 "$2")" "$(le16 "$3")" 00 02 024401 00 3B
}

# jpeg_claiming FILE WIDTH HEIGHT: a small real JPEG whose frame header is changed to claim the
# size.
jpeg_claiming() {
    convert -size 16x16 xc:'#808080' -strip -interlace none "$1" || return 1
    local offset
    offset=$(LC_ALL=C grep -obUaP '\xff\xc0' "$1" | head -n 1 | cut -d: -f1)
    [[ -n $offset ]] || return 1
    hex_out "$1.size" "$(printf '%04X%04X' "$3" "$2")"
    dd if="$1.size" of="$1" bs=1 seek=$((offset + 5)) conv=notrunc status=none
    rm "$1.size"
}

# png_with_huge_text PNG: the picture with a text chunk claiming 2 GiB in place of its end chunk,
# on standard output.
png_with_huge_text() {
    local size
    size=$(stat -c %s "$1")
    head -c $((size - 12)) "$1"
    printf '%s' 7FFFFF00 74455874 6B657900 41424344 | basenc --base16 -d
}

# random_bytes FILE COUNT SEED: COUNT pseudo-random bytes, the same for the same SEED.
random_bytes() {
    awk -v n="$2" -v x="$3" 'BEGIN {
        x = x % 2147483646 + 1
        for (i = 0; i < n; i++) {
            x = (x * 16807) % 2147483647
            printf "%02X", int(x / 65536) % 256
            if (i % 4096 == 4095) printf "\n"
        }
    }' | tr -d '\n' | basenc --base16 -d >"$1"
}

# make_bad_files FOLDER: one folder per case (see the top of this file).
make_bad_files() {
    local root=$1 dir format picture size
    local cases=()
    # new_case NAME: makes the case's folder, leaves it in `dir`.
    new_case() {
        dir=$root/$1
        mkdir -p "$dir"
        cases+=("$1")
    }

    # Splash pictures: empty, cut inside the header, cut halfway through the data, a header that
    # claims 60000 x 60000 pixels, in each format the picture loader reads; and a text file
    # named like a picture.
    mkdir -p "$root/.pictures"
    for format in png jpg gif bmp; do
        picture=$root/.pictures/whole.$format
        convert -size 300x200 gradient:'#2a7f62-#f0e0a0' "$picture" || return 1
        size=$(stat -c %s "$picture")

        new_case "splash-$format-empty"
        mkdir "$dir/Splash" && : >"$dir/Splash/a.$format"
        new_case "splash-$format-cut-in-header"
        mkdir "$dir/Splash" && head -c 20 "$picture" >"$dir/Splash/a.$format"
        new_case "splash-$format-cut-in-data"
        mkdir "$dir/Splash" && head -c $((size / 2)) "$picture" >"$dir/Splash/a.$format"
        new_case "splash-$format-claims-60000x60000"
        mkdir "$dir/Splash"
        case $format in
        png) png_claiming "$dir/Splash/a.png" 60000 60000 ;;
        jpg) jpeg_claiming "$dir/Splash/a.jpg" 60000 60000 ;;
        gif) gif_claiming "$dir/Splash/a.gif" 60000 60000 ;;
        bmp) bmp_claiming "$dir/Splash/a.bmp" 60000 60000 ;;
        esac || return 1
    done
    new_case splash-text-named-png
    mkdir "$dir/Splash" && printf 'This is not a picture.\n' >"$dir/Splash/a.png"
    # A sound picture followed by a text chunk that claims 2 GiB.
    new_case splash-png-text-chunk-2gb
    mkdir "$dir/Splash"
    png_with_huge_text "$root/.pictures/whole.png" >"$dir/Splash/a.png"

    # The pointer file: hotspot far outside its 32 x 32 image, cut inside its directory entry,
    # empty, cut inside its image, an image offset near 4 GiB, a bitmap claiming 60000 pixels
    # a side, random bytes.
    local good
    good=$(cursor_hex 32 32 3 3)
    new_case cursor-hotspot-outside
    hex_out "$dir/HAND-M.CUR" "$(cursor_hex 32 32 1000 60000)"
    new_case cursor-cut-in-directory
    hex_out "$dir/HAND-M.CUR" "${good:0:28}"
    new_case cursor-empty
    : >"$dir/HAND-M.CUR"
    new_case cursor-cut-in-image
    hex_out "$dir/HAND-M.CUR" "${good:0:$((${#good} / 2))}"
    new_case cursor-offset-past-end
    hex_out "$dir/HAND-M.CUR" "${good:0:28}" "$(le32 4096)" "$(le32 0xFFFFFFF0)" "${good:44}"
    new_case cursor-claims-60000x60000
    hex_out "$dir/HAND-M.CUR" "${good:0:52}" "$(le32 60000)" "$(le32 120000)" "${good:68}"
    new_case cursor-random
    random_bytes "$dir/HAND-M.CUR" 4096 1
    new_case cursor-png-text-chunk-2gb
    convert -size 32x32 xc:'#2a7f62' "$root/.pictures/cursor.png" || return 1
    png_with_huge_text "$root/.pictures/cursor.png" >"$root/.pictures/cursor-huge.png"
    size=$(stat -c %s "$root/.pictures/cursor-huge.png")
    hex_out "$dir/HAND-M.CUR" 000002000100 20200000 "$(le16 3)" "$(le16 3)" "$(le32 "$size")" \
        "$(le32 22)"
    cat "$root/.pictures/cursor-huge.png" >>"$dir/HAND-M.CUR"

    # The skin: random bytes, and 10 MB of style sheet.
    new_case skin-random
    mkdir "$dir/x" && random_bytes "$dir/x/o.cjs" 65536 2
    new_case skin-10mb
    mkdir "$dir/x"
    yes 'QWidget { background: #d4d0c8; color: #000000; }' | head -c $((10 * 1024 * 1024)) \
        >"$dir/x/o.cjs"

    # Links to a pipe nobody writes to and to standard input (a silent pipe in the test), and a
    # skin whose url()s name the pipe: opening any of them the ordinary way waits for ever.
    new_case skin-link-to-pipe
    mkdir "$dir/x" && mkfifo "$dir/pipe" && ln -s ../pipe "$dir/x/o.cjs"
    new_case skin-link-to-stdin
    mkdir "$dir/x" && ln -s /dev/stdin "$dir/x/o.cjs"
    new_case skin-url-names-a-pipe
    mkdir "$dir/x" && mkfifo "$dir/pipe"
    printf 'QWidget { background-image: url(%s); }\nQPushButton { image: url("%s"); }\n' \
        "$dir/pipe" "$dir/pipe" >"$dir/x/o.cjs"
    new_case cursor-link-to-pipe
    mkfifo "$dir/pipe" && ln -s pipe "$dir/HAND-M.CUR"
    new_case splash-link-to-pipe
    mkdir "$dir/Splash" && mkfifo "$dir/pipe" && ln -s ../pipe "$dir/Splash/a.png"

    # All three kinds at once.
    new_case all-at-once
    mkdir "$dir/Splash" "$dir/x"
    png_claiming "$dir/Splash/a.png" 60000 60000
    hex_out "$dir/HAND-M.CUR" "$(cursor_hex 32 32 1000 60000)"
    random_bytes "$dir/x/o.cjs" 65536 3

    rm -r "$root/.pictures"
    printf '%s\n' "${cases[@]}"
}
