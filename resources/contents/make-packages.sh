#!/bin/sh
# Makes the built-in scene packages with kstudio-tool's edit scripts, into the folders they are
# kept in:
#   contents/transitions/NAME.ksprj   transitions (scene type 1): "A" shows the outgoing source
#                                     (virtual texture 0), "B" the incoming one (1), brought in
#                                     over 30 frames, with a thumbnail and a preview movie; Fade,
#                                     GetAway and SnowBall take "A" out as they bring "B" in, "B"
#                                     added to it
#   contents/stinger/StingerN.ksprj   the same with a canvas-sized "STINGER" clip on top, whose
#                                     file the transition panel sets
#   firstrun/Contents/Contents/...    titles (internal mode 0), virtual studios and
#                                     picture-in-picture layouts (internal mode 1)
# Every object is made as the studio's own tools make it: a display object (listed in the layer
# list, with its property pages) from the scene's first frame to its last, a shape with points
# to edit. The titles' texts and the screens of the studios and layouts are exported: the M/E
# panel lists them, to type a name in or choose the input a screen shows.
#
# usage: resources/contents/make-packages.sh KSTUDIO_TOOL [PACKAGE...]
# Needs ffmpeg for the preview movies. Run again after changing a package; the packages are kept
# in the tree. Given package names (Fade, Stinger1, Title-Name, ...), only those are made.
set -eu
TOOL=${1:?usage: make-packages.sh KSTUDIO_TOOL [PACKAGE...]}
shift
WANTED=" $* "
HERE=$(cd "$(dirname "$0")" && pwd)
RESOURCES=$(dirname "$HERE")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
CANVAS=1920x1080
FRAMES=30
LAST=$((FRAMES - 1))

# Whether the package of that name is to be made.
wanted() {
    [ "$WANTED" = "  " ] || case $WANTED in *" $1 "*) true ;; *) false ;; esac
}

full='"size": [-960, -540, 1920, 1080], "position": [960, 540]'
# What the studio puts on an object it makes, through to the last frame given; a shape's points
# are there to edit, a text's are not.
drawn() {
    printf '"displayType": true, "startFrame": 0, "endFrame": %s' "$1"
}
shape() {
    printf '%s, "editable": true' "$(drawn "$1")"
}
# A solid fill: the brush takes its alpha from the fill's "alpha", so it is the colour's own.
flat() {
    printf '"fill": {"type": 1, "color": "%s", "alpha": %d}, "stroke": {"type": 0}' "$1" "0x$(printf %s "$1" | cut -c2-3)"
}

# The scene of a transition: A under B, B brought in over the scene's frames by MOVE (fade,
# dissolve, left, right, up, down: the side B travels to), a stinger clip on top when asked.
# A dissolve is a fade in which A goes out as B comes in, B added to A (blending mode Add): every
# frame is A's and B's pictures mixed by the frame's share, also where B is transparent.
transition_body() {
    move=$1
    stinger=$2
    cat <<EOF
new
set @Root sceneType 1
set @Scene duration $FRAMES
set @Scene endSceneFrame $LAST
create RectangleShape - A {$full, $(flat '#ff1f4e79'), $(shape $LAST)}
create RectangleShape - B {$full, $(flat '#ffe07b00'), $(shape $LAST)}
EOF
    case $move in
    fade | dissolve) from='opacity 0' to='opacity 100' channel=Opacity ;;
    left) from='position [2880, 540]' to='position [960, 540]' channel=Position ;;
    right) from='position [-960, 540]' to='position [960, 540]' channel=Position ;;
    up) from='position [960, 1620]' to='position [960, 540]' channel=Position ;;
    down) from='position [960, -540]' to='position [960, 540]' channel=Position ;;
    esac
    if [ "$stinger" = yes ]; then
        # Under the clip the sources are cut half way.
        half=$((FRAMES / 2))
        printf 'frame %s\nset @B opacity 0\nkey @B Opacity\nframe %s\nset @B opacity 100\nkey @B Opacity\n' \
            $((half - 1)) $half
        printf 'create Clip - STINGER {%s, %s, "finishAction": 1, "mediaPreset": {"mediaInfo": {"kind": 64}}}\n' \
            "$full" "$(drawn $LAST)"
    else
        if [ "$move" = dissolve ]; then
            printf 'set @B blendingMode 6\nframe 0\nset @A opacity 100\nkey @A Opacity\nframe %s\nset @A opacity 0\nkey @A Opacity\n' \
                $LAST
        fi
        printf 'frame 0\nset @B %s\nkey @B %s\nframe %s\nset @B %s\nkey @B %s\n' "$from" $channel $LAST "$to" $channel
    fi
}

# Preview movie frames, then the package with its thumbnail and movie.
make_transition() {
    name=$1
    move=$2
    stinger=$3
    target=$4
    wanted "$name" || return 0
    dir="$WORK/$name"
    mkdir -p "$dir"
    {
        transition_body "$move" "$stinger"
        n=0
        while [ $n -lt $FRAMES ]; do
            printf 'render %s\npaint %s/f%02d.png\n' $n "$dir" $n
            n=$((n + 1))
        done
    } | "$TOOL" edit --canvas $CANVAS >/dev/null
    ffmpeg -v error -y -framerate 30 -i "$dir/f%02d.png" -vf scale=140:78,format=yuv420p -c:v libx264 \
        -preset veryslow -crf 30 -g 30 -an "$dir/preview.mov"
    {
        transition_body "$move" "$stinger"
        printf 'render %s\nthumbnail 140 78\npreview %s\nrender 0\nframe 0\nsave %s\n' $((FRAMES / 2)) "$dir/preview.mov" "$target"
    } | "$TOOL" edit --canvas $CANVAS >/dev/null
}

mkdir -p "$HERE/transitions" "$HERE/stinger"
for file in "$HERE"/transitions/*.ksprj; do
    name=$(basename "$file" .ksprj)
    case $name in
    Fade) move=dissolve ;;
    GetAway | SnowBall) move=dissolve ;;
    *Left) move=left ;;
    *Right) move=right ;;
    *Up) move=up ;;
    *Down) move=down ;;
    *) move=fade ;;
    esac
    make_transition "$name" $move no "$file"
done
for n in 1 2 3 4 5 6; do
    make_transition "Stinger$n" fade yes "$HERE/stinger/Stinger$n.ksprj"
done

# First-run contents, scenes of the studio's length for a new one.
CONTENTS="$RESOURCES/firstrun/Contents/Contents"
SCENE_FRAMES=150
SCENE_LAST=$((SCENE_FRAMES - 1))
text() {
    printf '{"lines": [{"alignment": %s, "formats": [{"text": "%s", "font": {"family": "Liberation Sans", "pointSize": %s, "bold": true}, "fill": {"type": 1, "color": "#ffffffff"}, "stroke": {"type": 0}}]}]}' "$1" "$2" "$3"
}
# The create line of a text object whose line box is centred on (X, Y): the text's position is
# the start of its first line, so the box is measured first.
centred_text() {
    name=$1
    x=$2
    y=$3
    json=$4
    box=$(printf 'new\ncreate Text - %s {"position": [0, 0], "text": %s}\nget @%s size\n' "$name" "$json" "$name" |
        "$TOOL" edit --canvas $CANVAS 2>/dev/null | grep '^\[')
    at=$(printf '%s\n' "$box" | tr -d '[]' | awk -F, -v x="$x" -v y="$y" '{ printf "%g, %g", x - ($1 + $3 / 2), y - ($2 + $4 / 2) }')
    printf 'create Text - %s {"position": [%s], "text": %s, %s, "editable": false, "exported": true}' \
        "$name" "$at" "$json" "$(drawn $SCENE_LAST)"
}
content() {
    mode=$1
    target=$2
    shift 2
    wanted "$(basename "$target" .ksprj)" || return 0
    {
        printf 'new\nset @Root internalMode %s\nset @Scene duration %s\nset @Scene endSceneFrame %s\n' \
            "$mode" $SCENE_FRAMES $SCENE_LAST
        for line in "$@"; do
            printf '%s\n' "$line"
        done
        printf 'thumbnail 140 78\nsave %s\n' "$target"
    } | "$TOOL" edit --canvas $CANVAS >/dev/null
}
bar="$(flat '#e01f4e79'), $(shape $SCENE_LAST)"
content 0 "$CONTENTS/Titles/Title-Name.ksprj" \
    "create RectangleShape - Bar {\"size\": [-600, -80, 1200, 160], \"position\": [760, 860], $bar}" \
    "$(centred_text Name 760 860 "$(text 132 'Name' 64)")"
content 0 "$CONTENTS/Titles/Title-LowerThird.ksprj" \
    "create RectangleShape - Bar {\"size\": [-800, -110, 1600, 220], \"position\": [960, 880], $bar}" \
    "$(centred_text Title 960 840 "$(text 132 'Title' 64)")" \
    "$(centred_text Subtitle 960 930 "$(text 132 'Subtitle' 40)")"
# The ticker as the canvas menu makes one: a scrolling-text source of its own.
ticker_id=$(cat /proc/sys/kernel/random/uuid)
content 0 "$CONTENTS/Titles/Title-Ticker.ksprj" \
    "create RectangleShape - Bar {\"size\": [-960, -50, 1920, 100], \"position\": [960, 1010], $bar}" \
    "create ScrollText - Ticker {\"position\": [960, 1010], $(drawn $SCENE_LAST), \"reference\": false, \"mediaPreset\": {\"mediaInfo\": {\"kind\": 32768, \"id\": \"{$ticker_id}\"}}}"
# The clock's text starts at the clock's position and grows to the right; its font size, like
# the bar, follows the canvas's width when the title plays at another size. At 36 points here
# its widest time ("10:00 AM", some 157 pixels) sits in the middle of the bar.
content 0 "$CONTENTS/Titles/Title-Clock.ksprj" \
    "create RectangleShape - Bar {\"size\": [-132, -38, 264, 76], \"position\": [1488, 100], $bar}" \
    "create Clock - Clock {\"position\": [1410, 100], \"fontFamily\": \"Liberation Sans\", \"fontBold\": true, \"fontSize\": 36, $(flat '#ffffffff'), $(drawn $SCENE_LAST)}"
content 0 "$CONTENTS/Titles/Title-Caption.ksprj" \
    "$(centred_text Caption 960 960 "$(text 132 'Caption' 48)")"
screen() {
    # A shape showing a slot: layout type, index, rectangle (x y w h around its centre).
    printf 'create RectangleShape - %s {"size": [%s, %s, %s, %s], "position": [%s, %s], %s, %s, "exported": true, "virtualPreset": {"layoutType": %s, "layoutIndex": %s, "placement": -1, "name": ""}}' \
        "$1" $(( -$6 / 2 )) $(( -$7 / 2 )) "$6" "$7" "$4" "$5" "$(flat '#ff303030')" "$(shape $SCENE_LAST)" "$2" "$3"
}
wall="create RectangleShape - Wall {$full, \"fill\": {\"type\": 2, \"stops\": [[0, \"#ff10203a\"], [1, \"#ff02060c\"]]}, \"stroke\": {\"type\": 0}, $(shape $SCENE_LAST)}"
content 1 "$CONTENTS/VirtualStudios/Studio-Wall.ksprj" "$wall" "$(screen Screen 1 0 960 500 1440 810)"
content 1 "$CONTENTS/VirtualStudios/Studio-Desk.ksprj" "$wall" "$(screen Screen 1 1 1300 420 960 540)" \
    "create RectangleShape - Desk {\"size\": [-900, -140, 1800, 280], \"position\": [960, 940], $(flat '#ff3a2a1a'), $(shape $SCENE_LAST)}"
content 1 "$CONTENTS/Pips/PIP-Corner.ksprj" "$(screen Corner 1 1 1500 810 640 360)"
content 1 "$CONTENTS/Pips/PIP-Side.ksprj" "$(screen Left 1 0 500 540 900 506)" "$(screen Right 1 1 1420 540 900 506)"
content 1 "$CONTENTS/Pips/PIP-Split.ksprj" "$(screen Left 1 0 480 540 960 1080)" "$(screen Right 1 1 1440 540 960 1080)"
content 1 "$CONTENTS/Pips/PIP-Quad.ksprj" "$(screen One 1 0 480 270 960 540)" "$(screen Two 1 1 1440 270 960 540)" \
    "$(screen Three 1 2 480 810 960 540)" "$(screen Four 1 3 1440 810 960 540)"
