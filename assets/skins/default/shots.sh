#!/usr/bin/env bash
# Screenshots of every form of the shipped skins at every screen they are
# made for, as skinview shows them with the texts, values and rows the
# program would give them (idle, playing and recording for the main form).
#
#   assets/skins/default/shots.sh BIN_DIR OUT_DIR [LANGUAGE]
#
# BIN_DIR is build/bin; LANGUAGE (default English) names BIN_DIR/LANGUAGE.lng.
# Each shot is OUT_DIR/SCREEN-FORM[-STATE].png, SCREEN one of p240x320,
# p480x640, p320x240, p640x480, s176x220, s240x320.
set -euo pipefail

bin=${1:?BIN_DIR}
out=${2:?OUT_DIR}
language=${3:-English}
mkdir -p "$out"
device=$(mktemp -d)
trap 'rm -rf "$device"' EXIT
export VOXTREL_DEVICE=$device VOXTREL_DISPLAY=headless

rows="lstFiles=Note 2026_12_27 03_41_00|*Anna 2026_12_26 18_02_11|Meeting 2026_12_20 09_15_40|0171 555 0199 2026_12_19 17_30_02|Lecture 2026_12_02 14_00_00|Idea 2026_11_30 08_12_45|Note 2026_11_28 22_04_10|Interview 2026_11_20 10_00_00|Note 2026_11_18 19_45_33|Call 2026_11_02 12_00_41|Note 2026_10_30 07_15_00|Reminder 2026_10_12 16_20_00|Note 2026_10_01 09_00_00"
buttons="lstButtons=Button 1|*Button 2|Button 3|Button 4|Record button"

shot() {
    local name=$1 skin=$2 form=$3
    shift 3
    "$bin/skinview" "$bin/skins/$skin" --form "$form" --language "$bin/$language.lng" \
        --screenshot "$out/$name.png" "$@"
}

for screen in p240x320:96 p480x640:192 p320x240:96 p640x480:192 s176x220:96 s240x320:96; do
    kind=${screen:0:1}
    size=${screen:1}
    size=${size%%:*}
    dpi=${screen##*:}
    platform=PocketPC
    [ "$kind" = s ] && platform=Smartphone
    mkdir -p "$device/.device"
    cat > "$device/.device/profile.ini" <<EOF
platform = $platform
screen_width = ${size%%x*}
screen_height = ${size##*x}
screen_dpi = $dpi
shell = off
EOF
    s=$kind$size
    # A Smartphone shows its focusable buttons as soft keys, not on the form.
    about_keys=() message_keys=() ok_key=()
    if [ "$kind" = s ]; then
        about_keys=(--hide btnClose --hide btnLOGO --hide btnQUARN)
        message_keys=(--hide btnOk --hide btnYes --hide btnNo)
        ok_key=(--hide btnOk)
    fi
    shot "$s-FormMain-idle" default/default.skin FormMain --hide panelPlay --hide panelRecord \
        --rows "$rows" --text frmDate="26.12.2026 18:02" --text frmSize=1.2M
    shot "$s-FormMain-playing" default/default.skin FormMain --hide panelRecord --hide chkVAS \
        --bounds lstFiles=lstFiles_playsize --rows "$rows" --text frmDate="26.12.2026 18:02" --text frmSize=1.2M \
        --text "frmTitle=Anna 2026_12_26 18_02_11" --text "frmInfo=44kHz 16bit 64kbps" --text btnClock=00:01:23 \
        --value pbLeft=0.55 --value pbRight=0.8 --value pbVolume=0.7 --value pbPosition=0.35 \
        --checked chkVolume --focus panelLevels
    shot "$s-FormMain-recording" default/default.skin FormMain --hide panelPlay --hide chkVolume \
        --bounds lstFiles=lstFiles_recordsize --rows "$rows" --text frmSize=412K \
        --text "frmTitle=Note 2026_12_27 03_41_00" --text "frmInfo=44kHz 16bit 64kbps" --text btnClock=-00:16:40 \
        --value pbLeft=0.9 --value pbRight=0.6 --value pbVolume=0.2 --text "btnItem=Boost ×2" \
        --checked chkVAS --focus panelLevels
    shot "$s-FormButtons" default/default.skin FormButtons --rows "$buttons"
    shot "$s-FormProperties" default/default.skin FormProperties --text "frmFileName=Anna 2026_12_26 18_02_11.mp3" \
        --text frmFormat=mp3 --text frmDuration=00:03:12 --text frmChannels=1 --text frmSampleRate=44100 \
        --text frmBitRate=64000 --text frmBits=16 --text frmSize=1.2M --text "frmTime=26.12.2026 18:02:11" \
        --focus btnOk "${ok_key[@]}"
    shot "$s-FormAbout" settings/dialogs.skin FormAbout --text "frmProduct=QUARN Voxtrel 1.01" --focus btnLOGO \
        "${about_keys[@]}"
    shot "$s-MessageOk" settings/dialogs.skin MessageOk --text "btnCaption=Rename" \
        --text "frmText=A recording with this name exists already." --focus btnOk "${message_keys[@]}"
    shot "$s-MessageYesNo" settings/dialogs.skin MessageYesNo --text "btnCaption=Delete recording" \
        --text "frmText=Delete the recording \"Anna 2026_12_26 18_02_11\"?" --focus btnYes "${message_keys[@]}"
done
