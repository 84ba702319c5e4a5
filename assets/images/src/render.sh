#!/usr/bin/env bash
# Renders the pictures of the launch screen, the home page and its export bar, the language
# lists' selection mark, and the application icon, from their SVG sources:
#   assets/images/src/<name>.svg -> assets/images/<name>.png (1x) and <name>@2x.png (2x)
#   assets/images/src/ic_box_played0_0.svg -> also ic_box_played0_0.gif and @2x.gif (animated)
#   assets/images/app_icon.svg -> assets/images/app_icon_<size>.png for the window and desktop
# The connection page's animation frames have their own generator, make_ble_loading.py.
#
# Needs rsvg-convert (Debian: librsvg2-bin) and ImageMagick's convert (imagemagick).
# Run it again after changing a source; the output does not depend on the machine's fonts
# (the sources draw every letter as a shape) and is the same on every run.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
images=$(dirname "$src")

for tool in rsvg-convert convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "render.sh: $tool is missing (apt-get install librsvg2-bin imagemagick)" >&2
    exit 1
  fi
done

# name, then the picture's size in logical pixels (the 1x image). The launch picture is as large as
# the window first shows it (a 1024 x 720 window: 1024 x 640 below the menu bar), so that the first
# frame draws it unscaled; scaling it down from a larger picture took 6-9 ms of that frame.
pictures=(
  "ic_logo_windows 1024 640"
  "ic_more_n 40 40"
  "bg_go 16 16"
  "ic_box_played0_0 24 24"
  "ic_box_copy_n 24 24"
  "audio-set 24 24"
  "ic_box_delete_n 24 24"
  "ic_list_txt_n 24 24"
  "ic_list_word_n 24 24"
  "ic_list_pdf_n 24 24"
  "ic_list_Selected20 24 24"
)

render() { # svg width height png [stylesheet]
  local args=(-w "$2" -h "$3" -o "$4")
  if [[ -n "${5:-}" ]]; then args+=(-s "$5"); fi
  rsvg-convert "${args[@]}" "$1"
}

for entry in "${pictures[@]}"; do
  read -r name width height <<<"$entry"
  render "$src/$name.svg" "$width" "$height" "$images/$name.png"
  render "$src/$name.svg" $((width * 2)) $((height * 2)) "$images/$name@2x.png"
done
# The window's first frame waits for the launch picture to decode: rows without filters
# decode in half the time (and the file is smaller).
python3 "$src/png_unfiltered.py" "$images/ic_logo_windows.png" "$images/ic_logo_windows@2x.png"

for size in 16 32 48 64 128 256; do
  render "$images/app_icon.svg" "$size" "$size" "$images/app_icon_$size.png"
done

# The read button while reading: the loudspeaker's two waves light up from the inside out and
# fade in the same order, a cycle of 0.9 s. Each frame: delay in 1/100 s, inner wave, outer wave.
lit='#7142C0' dim='#D8B9FF'
frames=(
  "20 $dim $dim"
  "20 $lit $dim"
  "30 $lit $lit"
  "20 $dim $lit"
)
# A GIF pixel is either opaque or transparent. The frames are drawn for the home page's surface
# colour: edge pixels mostly covered are mixed with it and kept, the rest are left out.
surface='#FDFBFF'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for scale in 1 2; do
  suffix=$([[ $scale == 2 ]] && echo "@2x" || true)
  side=$((24 * scale))
  sequence=()
  for i in "${!frames[@]}"; do
    read -r delay inner outer <<<"${frames[$i]}"
    printf '#wave1 { stroke: %s; }\n#wave2 { stroke: %s; }\n' "$inner" "$outer" >"$work/frame$i.css"
    render "$src/ic_box_played0_0.svg" "$side" "$side" "$work/frame$i.png" "$work/frame$i.css"
    convert "$work/frame$i.png" \
      \( -clone 0 -background "$surface" -alpha remove -alpha off \) \
      \( -clone 0 -alpha extract -threshold 40% \) \
      -delete 0 -compose CopyOpacity -composite "$work/frame$i.gif"
    sequence+=(-delay "$delay" "$work/frame$i.gif")
  done
  convert -dispose Background "${sequence[@]}" -loop 0 "$images/ic_box_played0_0$suffix.gif"
done
