#!/usr/bin/env python3
"""Writes the SVG sources of the recorder's pictures (assets/pictures/*.svg),
their list for the build (assets/pictures/pictures.txt) and the table of
sizes, states and nine-patch centres (assets/pictures/README.md).

The SVGs are committed; the build renders them with rsvg-convert. Run this
only after changing it:  python3 tools/art/make_pictures.py
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'pictures')

# Palette: a light work surface, a deep slate display, one blue accent for
# focus and progress, red only for recording.
INK = '#1d2430'
INK_SOFT = '#5b6675'
SLATE = '#222a36'
SLATE_LINE = '#3a4556'
SURFACE = '#ffffff'
PRESSED = '#dde4ec'
LINE = '#cfd7e0'
ACCENT = '#2f7cf6'
ACCENT_DARK = '#1e5fd0'
REC = '#e5383b'
REC_DARK = '#b9262a'
AMBER = '#f2a10f'
GREEN = '#2fbf71'
OFF_GLYPH = '#b9c1cb'
OFF_DISC = '#eef1f5'

pictures = []  # (name, transparency, places, width, height, cells, states, centre, note)


def svg(width, height, body, defs=''):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


SHADOW = ('<filter id="shadow" x="-30%" y="-30%" width="160%" height="160%">'
          '<feGaussianBlur in="SourceAlpha" stdDeviation="1.2"/>'
          '<feOffset dy="1" result="b"/>'
          '<feComponentTransfer><feFuncA type="linear" slope="0.35"/></feComponentTransfer>'
          '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def add(name, transparency, places, width, height, body, defs='', cells=1, states='-', centre='-', note=''):
    with open(os.path.join(OUT, name + '.svg'), 'w') as f:
        f.write(svg(width, height, body, defs))
    pictures.append((name, transparency, places, width, height, cells, states, centre, note))


def strip(cell_w, cell_h, draws):
    """Cells side by side: each draw(x0) returns the SVG of one cell."""
    return '\n'.join(f'<g transform="translate({i * cell_w} 0)">{d}</g>' for i, d in enumerate(draws))


MAIN = ['default']
BOTH = ['default', 'settings']

# --- Backgrounds ---------------------------------------------------------------
# Flat: the handheld's screen has 16 bits a pixel, which turns a soft
# gradient into stripes tinted pink and blue. The colour is one that 5-6-5
# bits hold exactly.
for name, w, h in (('bg_portrait', 240, 320), ('bg_landscape', 320, 240)):
    add(name, 'opaque', BOTH, w, h, f'<rect width="{w}" height="{h}" fill="#f0f4f8"/>',
        note='the forms\' light surface (240 244 248); stretch it to any form size')

# Opaque, its corners laid on the forms' surface colour: the panel covers a
# third of the form, and an alpha picture that large costs a read-back and a
# blend of every pixel on each paint.
add('panel_display', 'opaque', MAIN, 24, 24,
    '<rect width="24" height="24" fill="#f0f4f8"/>'
    f'<rect x="0" y="0" width="24" height="24" rx="8" fill="{SLATE}"/>'
    f'<rect x="0.5" y="0.5" width="23" height="23" rx="7.5" fill="none" stroke="#313b4a"/>',
    centre='8 8 16 16 stretch', note='deep slate display panel behind title, info, clock, levels; its corners are laid on the surface colour, so put it on bg_*')

# --- The record control --------------------------------------------------------
def rec_cell(state):
    c = 36
    if state == 'idle':
        return (f'<circle cx="{c}" cy="{c}" r="31" fill="{SURFACE}" filter="url(#shadow)"/>'
                f'<circle cx="{c}" cy="{c}" r="30" fill="none" stroke="#f1d5d6" stroke-width="2"/>'
                f'<circle cx="{c}" cy="{c}" r="14" fill="{REC}"/>')
    if state == 'pressed':
        return (f'<circle cx="{c}" cy="{c + 1}" r="31" fill="{PRESSED}"/>'
                f'<circle cx="{c}" cy="{c + 1}" r="13" fill="{REC_DARK}"/>')
    if state == 'recording':
        return (f'<circle cx="{c}" cy="{c}" r="35" fill="{REC}" opacity="0.22"/>'
                f'<circle cx="{c}" cy="{c}" r="31" fill="{REC}" filter="url(#shadow)"/>'
                f'<rect x="{c - 11}" y="{c - 11}" width="22" height="22" rx="4" fill="{SURFACE}"/>')
    if state == 'paused':
        return (f'<circle cx="{c}" cy="{c}" r="31" fill="{SURFACE}" filter="url(#shadow)"/>'
                f'<circle cx="{c}" cy="{c}" r="29.5" fill="none" stroke="{AMBER}" stroke-width="3"/>'
                f'<rect x="{c - 10}" y="{c - 12}" width="7" height="24" rx="2" fill="{AMBER}"/>'
                f'<rect x="{c + 3}" y="{c - 12}" width="7" height="24" rx="2" fill="{AMBER}"/>')
    return (f'<circle cx="{c}" cy="{c}" r="31" fill="{OFF_DISC}"/>'
            f'<circle cx="{c}" cy="{c}" r="14" fill="#e4c4c5"/>')


REC_STATES = ['idle', 'pressed', 'recording', 'paused', 'disabled']
add('rec_big', 'alpha', MAIN, 72 * 5, 72, strip(72, 72, [rec_cell(s) for s in REC_STATES]), SHADOW,
    cells=5, states='idle, pressed, recording (tap stops), paused, disabled',
    note='72 x 72 cells; the big record control of the idle and recording layouts')

# --- Transport buttons -----------------------------------------------------------
def glyph(kind, colour):
    if kind == 'play':
        return f'<path d="M14.5 11.5 L25.5 18 L14.5 24.5 Z" fill="{colour}" stroke="{colour}" stroke-width="1.5" stroke-linejoin="round"/>'
    if kind == 'pause':
        return (f'<rect x="12.5" y="11.5" width="4" height="13" rx="1" fill="{colour}"/>'
                f'<rect x="19.5" y="11.5" width="4" height="13" rx="1" fill="{colour}"/>')
    if kind == 'stop':
        return f'<rect x="12" y="12" width="12" height="12" rx="2" fill="{colour}"/>'
    if kind == 'seek_back':
        return (f'<path d="M17.5 12 L10.5 18 L17.5 24 Z M25.5 12 L18.5 18 L25.5 24 Z" fill="{colour}" '
                f'stroke="{colour}" stroke-width="1" stroke-linejoin="round"/>')
    if kind == 'seek_forward':
        return (f'<path d="M10.5 12 L17.5 18 L10.5 24 Z M18.5 12 L25.5 18 L18.5 24 Z" fill="{colour}" '
                f'stroke="{colour}" stroke-width="1" stroke-linejoin="round"/>')
    raise ValueError(kind)


def transport_cell(kind, state):
    if state == 'normal':
        return f'<circle cx="18" cy="18" r="16" fill="{SURFACE}" filter="url(#shadow)"/>' + glyph(kind, INK)
    if state == 'pressed':
        return (f'<circle cx="18" cy="18.5" r="16" fill="{PRESSED}"/>'
                f'<g transform="translate(0 0.5)">{glyph(kind, INK)}</g>')
    if state == 'focused':
        return (f'<circle cx="18" cy="18" r="16" fill="{SURFACE}" filter="url(#shadow)"/>'
                f'<circle cx="18" cy="18" r="15" fill="none" stroke="{ACCENT}" stroke-width="2"/>'
                + glyph(kind, ACCENT_DARK))
    return f'<circle cx="18" cy="18" r="16" fill="{OFF_DISC}"/>' + glyph(kind, OFF_GLYPH)


BUTTON_STATES = ['normal', 'pressed', 'focused', 'disabled']
for kind in ('play', 'pause', 'stop', 'seek_back', 'seek_forward'):
    add('btn_' + kind, 'alpha', MAIN, 36 * 4, 36,
        strip(36, 36, [transport_cell(kind, s) for s in BUTTON_STATES]), SHADOW,
        cells=4, states='normal, pressed, focused, disabled', note='36 x 36 cells, white disc for the dark panel')

# --- Level meters: segments revealed in place (draw the fill tiled) ------------
def level(width, fill):
    segs = []
    for x in range(0, width, 4):
        if fill:
            f = x / width
            colour = GREEN if f < 0.65 else (AMBER if f < 0.85 else REC)
        else:
            colour = SLATE_LINE
        segs.append(f'<rect x="{x}" y="0" width="3" height="8" rx="0.8" fill="{colour}"/>')
    return ''.join(segs)


for width, tag in ((144, '_narrow'), (208, ''), (288, '_wide')):
    add('level_back' + tag, 'alpha', MAIN, width, 8, level(width, False),
        note='level bar background: dark segments, 3 px lit every 4 px; tile (the default)')
    add('level_fill' + tag, 'alpha', MAIN, width, 8, level(width, True),
        note='level bar fill: green to 65 %, amber to 85 %, red above; draw tiled so it is revealed in place')

# --- Position and volume bars ----------------------------------------------------
add('bar_back', 'alpha', MAIN, 24, 6, f'<rect width="24" height="6" rx="3" fill="{SLATE_LINE}"/>',
    centre='6 0 18 6 stretch', note='position / volume track on the dark panel')
add('bar_back_light', 'alpha', BOTH, 24, 6, f'<rect width="24" height="6" rx="3" fill="#d6dde5"/>',
    centre='6 0 18 6 stretch', note='the same track for light forms')
add('bar_fill', 'alpha', BOTH, 24, 6, f'<rect width="24" height="6" rx="3" fill="{ACCENT}"/>',
    centre='6 0 18 6 stretch', note='position / volume progress')
add('bar_thumb', 'alpha', BOTH, 28, 14,
    strip(14, 14, [f'<circle cx="7" cy="7" r="6" fill="{SURFACE}" stroke="{ACCENT}" stroke-width="2"/>',
                   f'<circle cx="7" cy="7" r="6" fill="{OFF_DISC}" stroke="{OFF_GLYPH}" stroke-width="2"/>']),
    cells=2, states='normal (Track), disabled (TrackDisabled)', note='TrackSize 14')

# The same tracks on a control as high as the thumb (TrackSize 14): a
# progress bar draws its background and fill at the control's full height,
# so the 6-pixel track sits in a clear 14-pixel band.
for name, colour, places in (('bar_track', SLATE_LINE, MAIN), ('bar_track_light', '#d6dde5', MAIN),
                             ('bar_track_fill', ACCENT, MAIN)):
    add(name, 'alpha', places, 24, 14, f'<rect y="4" width="24" height="6" rx="3" fill="{colour}"/>',
        centre='6 0 18 14 stretch', note='track of a volume or position bar 14 pixels high, the thumb\'s height')

# --- Check boxes and indicators ---------------------------------------------------
def check_cell(on, state):
    box_fill = ACCENT if on else SURFACE
    stroke = ACCENT if on else '#9aa6b4'
    if state == 'disabled':
        box_fill, stroke = ('#c9d3df' if on else OFF_DISC), ('#c9d3df' if on else '#d3dae2')
    if state == 'pressed':
        box_fill = ACCENT_DARK if on else PRESSED
    out = ''
    if state == 'focused':
        out += f'<rect x="0.5" y="0.5" width="17" height="17" rx="5" fill="none" stroke="{ACCENT}" stroke-opacity="0.45" stroke-width="1"/>'
    out += f'<rect x="2.5" y="2.5" width="13" height="13" rx="3" fill="{box_fill}" stroke="{stroke}" stroke-width="1.5"/>'
    if on:
        out += '<path d="M5.5 9.2 L8 11.7 L12.7 6.5" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'
    return out


CHECK_STATES = ['normal', 'pressed', 'focused', 'disabled']
add('check', 'alpha', BOTH, 18 * 8, 18,
    strip(18, 18, [check_cell(False, s) for s in CHECK_STATES] + [check_cell(True, s) for s in CHECK_STATES]),
    cells=8, states='unchecked normal, pressed, focused, disabled; checked normal, pressed, focused, disabled',
    note='18 x 18 cells')


def speaker(colour, on):
    out = f'<path d="M4 8 H7 L11 4.5 V15.5 L7 12 H4 Z" fill="{colour}" stroke="{colour}" stroke-width="1" stroke-linejoin="round"/>'
    if on:
        out += (f'<path d="M13.5 7.5 Q15.5 10 13.5 12.5 M15.5 5.5 Q19 10 15.5 14.5" fill="none" stroke="{colour}" '
                f'stroke-width="1.5" stroke-linecap="round"/>')
    else:
        out += f'<path d="M13.5 7.5 L17.5 12.5 M17.5 7.5 L13.5 12.5" stroke="{colour}" stroke-width="1.5" stroke-linecap="round"/>'
    return out


def mic(colour, on):
    out = (f'<rect x="7.5" y="2.5" width="5" height="9" rx="2.5" fill="{colour}"/>'
           f'<path d="M5 9.5 Q5 14.5 10 14.5 Q15 14.5 15 9.5 M10 14.5 V17.5 M7 17.5 H13" fill="none" '
           f'stroke="{colour}" stroke-width="1.5" stroke-linecap="round"/>')
    if on:
        out += f'<circle cx="16.5" cy="3.5" r="2.5" fill="{GREEN}"/>'
    return out


add('ind_volume', 'alpha', MAIN, 40, 20, strip(20, 20, [speaker('#6f7b8b', False), speaker('#ffffff', True)]),
    cells=2, states='unchecked, checked', note='chkVolume on the dark panel')
add('ind_vas', 'alpha', MAIN, 40, 20, strip(20, 20, [mic('#6f7b8b', False), mic('#ffffff', True)]),
    cells=2, states='unchecked, checked (voice activation on: green dot)', note='chkVAS on the dark panel')

# --- Spin selector ------------------------------------------------------------------
def chevron(left, colour):
    d = 'M12 6 L7 12 L12 18' if left else 'M8 6 L13 12 L8 18'
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>'


def spin_cell(left, state):
    # Taps hit a button only where its picture shows, so every state fills
    # its whole cell: a bare chevron would be a 2 px target.
    fill = PRESSED if state == 'pressed' else OFF_DISC
    colour = {'pressed': INK, 'focused': ACCENT, 'disabled': OFF_GLYPH}.get(state, INK_SOFT)
    return f'<rect x="1" y="1" width="18" height="22" rx="5" fill="{fill}"/>' + chevron(left, colour)


for side, left in (('left', True), ('right', False)):
    add('spin_' + side, 'alpha', BOTH, 20 * 4, 24, strip(20, 24, [spin_cell(left, s) for s in BUTTON_STATES]),
        cells=4, states='normal, pressed, focused, disabled', note='20 x 24 cells (btnLeft, btnRight)')
add('spin_item', 'alpha', BOTH, 24, 24,
    f'<rect x="0.5" y="0.5" width="23" height="23" rx="6" fill="{SURFACE}" stroke="{LINE}"/>',
    centre='7 7 17 17 stretch', note='btnItem behind the chosen text')

# --- Scroll bars ----------------------------------------------------------------------
def arrow(direction, colour):
    d = {'up': 'M2.5 6.5 L5 3.5 L7.5 6.5', 'down': 'M2.5 3.5 L5 6.5 L7.5 3.5',
         'left': 'M6.5 2.5 L3.5 5 L6.5 7.5', 'right': 'M3.5 2.5 L6.5 5 L3.5 7.5'}[direction]
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>'


SCROLL_STATES = ['normal', 'pressed', 'disabled']
for direction in ('up', 'down', 'left', 'right'):
    cells = [f'<rect width="10" height="10" fill="#e9edf2"/>' + arrow(direction, INK_SOFT),
             f'<rect width="10" height="10" fill="#cfd7e0"/>' + arrow(direction, INK),
             f'<rect width="10" height="10" fill="#f0f3f6"/>' + arrow(direction, OFF_GLYPH)]
    add('sb_' + direction, 'opaque', BOTH, 30, 10, strip(10, 10, cells),
        cells=3, states='normal, pressed, disabled', note='end buttons, 10 x 10 cells (MinButtonSize / MaxButtonSize 10 10)')
add('sb_space', 'opaque', BOTH, 10, 8, '<rect width="10" height="8" fill="#e9edf2"/>',
    note='space before and after the thumb; stretch')
add('sb_thumb', 'opaque', BOTH, 20, 20,
    strip(10, 20, [f'<rect width="10" height="20" fill="#e9edf2"/><rect x="2" y="1" width="6" height="18" rx="3" fill="#a9b4c1"/>',
                   f'<rect width="10" height="20" fill="#e9edf2"/><rect x="2" y="1" width="6" height="18" rx="3" fill="{ACCENT}"/>']),
    cells=2, states='normal, pressed', centre='each cell: 0 5 10 15 stretch (border 5: the least thumb length 10)',
    note='vertical thumb')
add('sb_hthumb', 'opaque', BOTH, 20, 20,
    f'<rect width="20" height="10" fill="#e9edf2"/><rect x="1" y="2" width="18" height="6" rx="3" fill="#a9b4c1"/>'
    f'<rect y="10" width="20" height="10" fill="#e9edf2"/><rect x="1" y="12" width="18" height="6" rx="3" fill="{ACCENT}"/>',
    cells=2, states='normal (top), pressed (bottom)', centre='each cell: 5 0 15 10 stretch', note='horizontal thumb, cells stacked')

# --- File list icons --------------------------------------------------------------------
def tile(colour, inner):
    return f'<rect x="1" y="1" width="14" height="14" rx="3.5" fill="{colour}"/>{inner}'


NOTE = '<path d="M7 11.2 V4.6 L11.6 3.6 V10" fill="none" stroke="#fff" stroke-width="1.4" stroke-linejoin="round"/><circle cx="5.9" cy="11.3" r="1.7" fill="#fff"/><circle cx="10.5" cy="10.1" r="1.7" fill="#fff"/>'
WAVE = '<path d="M3 8 H4.5 L5.7 5 L7.2 11.5 L8.8 3.5 L10.3 12 L11.5 6.5 L12.3 8 H13" fill="none" stroke="#fff" stroke-width="1.3" stroke-linejoin="round" stroke-linecap="round"/>'
OGG = '<circle cx="8" cy="8" r="4" fill="none" stroke="#fff" stroke-width="1.8"/><circle cx="8" cy="8" r="1.2" fill="#fff"/>'
MPC = '<path d="M3.5 11.5 V4.5 L8 9 L12.5 4.5 V11.5" fill="none" stroke="#fff" stroke-width="1.6" stroke-linejoin="round" stroke-linecap="round"/>'
HANDSET = ('<path d="M4.2 3 C3.2 3.4 2.6 4.4 3 6 C3.9 9.3 6.6 12.1 10 13 C11.6 13.4 12.6 12.8 13 11.8 L11.3 10 '
           'C10.7 10.4 10 10.6 9.3 10.2 C7.8 9.4 6.6 8.2 5.8 6.7 C5.4 6 5.6 5.3 6 4.7 Z" fill="#fff"/>')
add('icon_mp3', 'alpha', BOTH, 16, 16, tile(ACCENT, NOTE), note='MP3 file')
add('icon_wav', 'alpha', BOTH, 16, 16, tile(GREEN, WAVE), note='WAV file')
add('icon_ogg', 'alpha', BOTH, 16, 16, tile('#ef7d22', OGG), note='Ogg Vorbis file')
add('icon_mpc', 'alpha', BOTH, 16, 16, tile('#8a5cd6', MPC), note='Musepack file')
add('icon_incoming', 'alpha', BOTH, 16, 16,
    tile('#14a37f', HANDSET + '<path d="M13 3 L9.5 6.5 M9.5 3.8 V6.5 H12.2" fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>'),
    note='recording of an incoming call (IconIncoming)')
add('icon_outgoing', 'alpha', BOTH, 16, 16,
    tile('#2f6fd6', HANDSET + '<path d="M9.5 6.5 L13 3 M10.3 3 H13 V5.7" fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>'),
    note='recording of an outgoing call (IconOutgoing)')
add('icon_card', 'alpha', BOTH, 16, 16,
    '<path d="M4.5 1.5 H11 L13.5 4 V14.5 H2.5 V3.5 Z" fill="#5b6675" stroke="#5b6675" stroke-linejoin="round"/>'
    '<path d="M5 2.5 V5 M7 2.5 V5 M9 2.5 V5 M11 3 V5" stroke="#f2c94c" stroke-width="1.1"/>',
    note='recording on a storage card (IconStorageCard)')
add('icon_memory', 'alpha', BOTH, 16, 16,
    '<rect x="3.5" y="1" width="9" height="14" rx="2" fill="#5b6675"/><rect x="5" y="3" width="6" height="8" rx="0.8" fill="#dfe6ee"/>'
    '<circle cx="8" cy="13" r="0.9" fill="#dfe6ee"/>', note='recording in main memory (IconMainMemory)')

# --- List rows ------------------------------------------------------------------------------
add('row_normal', 'opaque', BOTH, 16, 20, '<rect width="16" height="20" fill="#ffffff"/><rect y="19" width="16" height="1" fill="#e7ebf0"/>',
    centre='0 0 16 19 stretch', note='row background; the bottom line is the divider')
add('row_selected', 'opaque', BOTH, 16, 20,
    f'<rect width="16" height="20" fill="#dce9fe"/><rect width="3" height="20" fill="{ACCENT}"/><rect y="19" width="16" height="1" fill="#c8daf8"/>',
    centre='3 0 16 19 stretch', note='selected row: blue tint with an accent edge')
add('row_highlighted', 'opaque', BOTH, 16, 20, '<rect width="16" height="20" fill="#fff1c2"/><rect y="19" width="16" height="1" fill="#f0dd9c"/>',
    centre='0 0 16 19 stretch', note='the typed-search match (HighlightedBack); HighlightedColor 90 64 0')

# --- Form chrome and message forms --------------------------------------------------------------
add('title_bar', 'opaque', BOTH, 16, 26,
    f'<rect width="16" height="26" fill="{SLATE}"/><rect y="25" width="16" height="1" fill="#11161d"/>',
    centre='0 0 16 25 stretch', note='form title bar; title text white, bold')


def chrome_glyph(kind, colour):
    if kind == 'ok':
        return f'<path d="M6.5 12.5 L10.5 16.5 L17.5 8" fill="none" stroke="{colour}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>'
    if kind == 'cancel':
        return f'<path d="M7.5 7.5 L16.5 16.5 M16.5 7.5 L7.5 16.5" stroke="{colour}" stroke-width="2.2" stroke-linecap="round"/>'
    return (f'<circle cx="12" cy="12" r="8" fill="none" stroke="{colour}" stroke-width="1.6"/>'
            f'<path d="M9 9 L15 15 M15 9 L9 15" stroke="{colour}" stroke-width="1.8" stroke-linecap="round"/>')


def chrome_cell(kind, state):
    if state == 'pressed':
        return '<rect x="1" y="1" width="22" height="22" rx="6" fill="#ffffff" fill-opacity="0.18"/>' + chrome_glyph(kind, '#ffffff')
    if state == 'focused':
        return f'<rect x="1" y="1" width="22" height="22" rx="6" fill="none" stroke="{ACCENT}" stroke-width="2"/>' + chrome_glyph(kind, '#ffffff')
    if state == 'disabled':
        return chrome_glyph(kind, '#5f6a7a')
    return chrome_glyph(kind, '#ffffff')


for kind in ('ok', 'cancel', 'close'):
    add('chrome_' + kind, 'alpha', BOTH, 24 * 4, 24, strip(24, 24, [chrome_cell(kind, s) for s in BUTTON_STATES]),
        cells=4, states='normal, pressed, focused, disabled', note='24 x 24 cells for the dark title bar')


def dialog_button(fill, stroke, width=1):
    return f'<rect x="0.5" y="0.5" width="63" height="25" rx="7" fill="{fill}" stroke="{stroke}" stroke-width="{width}"/>'


add('btn_dialog', 'alpha', BOTH, 64, 26 * 4,
    '\n'.join(f'<g transform="translate(0 {26 * i})">{d}</g>' for i, d in enumerate([
        dialog_button(SURFACE, LINE), dialog_button(PRESSED, '#b9c4d0'),
        '<rect x="1" y="1" width="62" height="24" rx="6.5" fill="#ffffff" stroke="%s" stroke-width="2"/>' % ACCENT,
        dialog_button('#f3f5f8', '#e1e6ec')])),
    cells=4, states='normal, pressed, focused, disabled (cells stacked)', centre='each cell: 8 8 56 18 stretch',
    note='message and properties buttons ("No", "Cancel", "Close"); text colour 29 36 48, disabled 170 178 190')
add('btn_primary', 'alpha', BOTH, 64, 26 * 4,
    '\n'.join(f'<g transform="translate(0 {26 * i})">{d}</g>' for i, d in enumerate([
        dialog_button(ACCENT, ACCENT), dialog_button(ACCENT_DARK, ACCENT_DARK),
        '<rect x="1" y="1" width="62" height="24" rx="6.5" fill="%s" stroke="%s" stroke-width="2"/>' % (ACCENT, '#0f3f99'),
        dialog_button('#a9c6f7', '#a9c6f7')])),
    cells=4, states='normal, pressed, focused, disabled (cells stacked)', centre='each cell: 8 8 56 18 stretch',
    note='the answer a person most likely wants ("Yes", "OK"); white text')
# A window is a rectangle: whatever a frame leaves clear shows the form's
# unpainted buffer, so the message frame is opaque to its edges.
add('msg_frame', 'opaque', ['settings'], 40, 40,
    '<rect x="0" y="0" width="40" height="40" fill="#8d99a6"/>'
    f'<rect x="1" y="1" width="38" height="38" fill="{SURFACE}"/>'
    f'<rect x="1" y="1" width="38" height="3" fill="{ACCENT}"/>',
    centre='14 14 26 26 stretch', note='message form frame: a grey line round it, an accent line on top')
add('focus', 'alpha', BOTH, 20, 20,
    f'<rect x="1" y="1" width="18" height="18" rx="7" fill="none" stroke="{ACCENT}" stroke-width="2"/>',
    centre='8 8 12 12 stretch', note='focus frame drawn over a control; the centre is clear')
add('logo', 'alpha', ['settings'], 64, 64,
    f'<circle cx="32" cy="32" r="30" fill="{SLATE}"/>'
    f'<circle cx="32" cy="32" r="22" fill="none" stroke="{REC}" stroke-width="3" stroke-opacity="0.35"/>'
    f'<circle cx="32" cy="32" r="12" fill="{REC}"/>',
    note='the About form picture (frmLOGO)')

# --- Launcher splash --------------------------------------------------------------------------
add('splash', 'opaque', ['program'], 160, 96,
    f'<rect width="160" height="96" fill="{SLATE}"/>'
    f'<rect x="0.5" y="0.5" width="159" height="95" fill="none" stroke="#3a4556"/>'
    f'<circle cx="36" cy="48" r="20" fill="none" stroke="{REC}" stroke-width="2.5" stroke-opacity="0.4"/>'
    f'<circle cx="36" cy="48" r="11" fill="{REC}"/>'
    '<text x="66" y="50" font-family="DejaVu Sans" font-weight="bold" font-size="19" fill="#ffffff">Voxtrel</text>'
    '<g fill="#8fa0b4">' + ''.join(
        f'<rect x="{67 + i * 5}" y="{64 - h / 2}" width="2.5" height="{h}" rx="1.25"/>'
        for i, h in enumerate([3, 6, 11, 8, 14, 9, 5, 8, 12, 6, 3, 5, 2, 2, 1.5])) + '</g>',
    note='launcher splash, drawn as it is, centred on the screen (program folder only, no 2x)')

with open(os.path.join(OUT, 'pictures.txt'), 'w') as f:
    f.write('# NAME TRANSPARENCY PLACE...  (written by tools/art/make_pictures.py)\n')
    for name, transparency, places, *_ in pictures:
        f.write(f'{name} {transparency} {" ".join(places)}\n')

with open(os.path.join(OUT, 'README.md'), 'w') as f:
    f.write('''# The recorder's pictures

Every picture below is an SVG here, written by `tools/art/make_pictures.py`
and rendered by the build at 1x (`NAME.bmp`) and 2x (`NAME_x2.bmp`), each with
its `_8` alpha file (`NAME_8.bmp`, `NAME_x2_8.bmp`) unless it is opaque. They
land in the folder of each skin named under "Skins" (`build/bin/skins/default`,
`build/bin/skins/settings`; "program" is the program folder itself). Sizes and
rectangles are at 1x: a skin names them so, and the 2x set is used at scale 2.
Each file is the smallest BMP that reads back exactly: RLE8 or an 8-bit
palette when it has few colours (flat pictures, every alpha file), else 24-bit.

Strips hold their states side by side (left to right in the order given)
unless they say "stacked". "Centre" is the nine-patch centre to give after the
rectangle, in the picture's own coordinates: for a later cell add the cell's
origin to the first cell's centre (`picture Normal = btn_dialog 0 0 64 26 8 8
56 18 stretch`, `picture Pressed = btn_dialog 0 26 64 52 8 34 56 44 stretch`);
"-" means the whole rectangle (draw at its own size, or tile). To look at all of
them: `cmake --build build --target picture-sheet`, then open
`build/assets/picture-sheet-1x.png` and `-2x.png`.

Colours for text that goes with them: ink 29 36 48, muted 91 102 117, on the
dark panel white and 143 160 180, accent 47 124 246, recording red 229 56 59.
Fonts: 9 pt bold for titles and buttons, 9 pt for rows and labels, 8 pt for
secondary figures, 18 pt bold for the clock; all read at 1x on 240 x 320.

Choices a skin relies on:
- Everything with soft edges carries an `_8` alpha file; the build can also
  make a `_1` mask (transparency `mask` in `pictures.txt`), which is cheaper
  to draw but has hard edges. Flat pictures (backgrounds, rows, scroll parts)
  are opaque, the cheapest to paint; so is the large display panel, whose
  corners are laid on the surface colour of `bg_*`.
- Colours are flat: the handheld's 16-bit screen turns soft gradients into
  tinted stripes.
- Level bars: a progress bar draws its fill picture into the filled part, so
  draw `level_fill*` tiled (the default, no centre): the segments and their
  colours then stay in place and the bar reveals them, green, amber, red.
  Take the width that matches the bar (144, 208 or 288) so that red lies at
  its end.
- Focus: `focus` is drawn over the control's own rectangle; its ring follows
  the 7-pixel corners of the buttons.
- `assets/skins/preview` puts the pictures together as the forms will; see
  them with `tools/art/preview_shots.sh` (screenshots at 1x and 2x in
  `build/assets`).

| Picture | Size | Kind | Skins | Cells / states | Centre | Use |
| --- | --- | --- | --- | --- | --- | --- |
''')
    for name, transparency, places, w, h, cells, states, centre, note in pictures:
        kind = {'alpha': 'alpha', 'opaque': 'opaque', 'mask': 'mask'}[transparency]
        cell = f'{cells}: {states}' if cells > 1 else states
        f.write(f'| {name} | {w} x {h} | {kind} | {", ".join(places)} | {cell} | {centre} | {note} |\n')
print(f'{len(pictures)} pictures written to {os.path.normpath(OUT)}')
