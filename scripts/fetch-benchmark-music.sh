#!/bin/sh
# Fetches freely licensed finished music from the Debian archive for
# bench/factory_default_timing and bench/addon_defaults_music_bench:
# fetch-benchmark-music.sh <folder>
#
# <folder>/baseline gets the tracks the synthetic default profile's music
# baseline was derived from, <folder>/check other tracks of the same styles and
# of other makers to judge it on. The music is never part of the repository and
# no test needs it. Needs apt-get (after apt-get update), dpkg-deb and unzip.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 <folder>" >&2
    exit 2
fi
folder="$1"
mkdir -p "$folder/baseline" "$folder/check"
folder="$(cd "$folder" && pwd)"
work="$(mktemp -d)"
chmod 755 "$work" # apt-get download fetches as its own user
trap 'rm -rf "$work"' EXIT

# package, then "set:path inside the package" for each track taken from it.
# Electronic and metal (nexuiz-music), orchestral (wesnoth), ambient electronic
# (singularity), electronic rock and pop (colobot), mixed game styles
# (hyperrogue), rock (asc-music).
TRACKS="
nexuiz-music baseline:usr/share/games/nexuiz/data/music.pk3#sound/cdtracks/brainsukker.ogg
nexuiz-music baseline:usr/share/games/nexuiz/data/music.pk3#sound/cdtracks/infight.ogg
nexuiz-music baseline:usr/share/games/nexuiz/data/music.pk3#sound/cdtracks/subcities.ogg
nexuiz-music check:usr/share/games/nexuiz/data/music.pk3#sound/cdtracks/neuronal-diving.ogg
nexuiz-music check:usr/share/games/nexuiz/data/music.pk3#sound/cdtracks/thru-the-mirror.ogg
wesnoth-1.16-music baseline:usr/share/games/wesnoth/1.16/data/core/music/vengeful.ogg
wesnoth-1.16-music baseline:usr/share/games/wesnoth/1.16/data/core/music/the_city_falls.ogg
wesnoth-1.16-music check:usr/share/games/wesnoth/1.16/data/core/music/knalgan_theme.ogg
wesnoth-1.16-music check:usr/share/games/wesnoth/1.16/data/core/music/battle.ogg
singularity-music baseline:usr/share/games/singularity/music/Coherence.ogg
singularity-music baseline:usr/share/games/singularity/music/Deprecation.ogg
singularity-music check:usr/share/games/singularity/music/Nebula.ogg
colobot-common-sounds baseline:usr/share/games/colobot/music/Constructive.ogg
colobot-common-sounds baseline:usr/share/games/colobot/music/Humanitarian.ogg
colobot-common-sounds check:usr/share/games/colobot/music/Infinite.ogg
hyperrogue-music baseline:usr/share/hyperrogue/music/hr3-hell.ogg
hyperrogue-music baseline:usr/share/hyperrogue/music/hr3-caves.ogg
hyperrogue-music baseline:usr/share/hyperrogue/music/hr3-jungle.ogg
hyperrogue-music check:usr/share/hyperrogue/music/hr3-desert.ogg
asc-music check:usr/share/games/asc/music/frontiers.mp3
asc-music check:usr/share/games/asc/music/machine_wars.mp3
asc-music check:usr/share/games/asc/music/time_to_strike.mp3
"

packages="$(echo "$TRACKS" | awk 'NF { print $1 }' | sort -u)"
for package in $packages; do
    (cd "$work" && apt-get download "$package" > /dev/null)
    mkdir -p "$work/$package"
    dpkg-deb -x "$work/${package}"_*.deb "$work/$package"
done

echo "$TRACKS" | while read -r package track; do
    [ -n "$package" ] || continue
    set_name="${track%%:*}"
    path="${track#*:}"
    name="$package-$(basename "${path#*#}")"
    case "$path" in
        *#*)
            unzip -p "$work/$package/${path%%#*}" "${path#*#}" > "$folder/$set_name/$name"
            ;;
        *)
            cp "$work/$package/$path" "$folder/$set_name/$name"
            ;;
    esac
    echo "$set_name/$name"
done
