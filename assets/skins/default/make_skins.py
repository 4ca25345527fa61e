#!/usr/bin/env python3
"""Writes the recorder's two shipped skin sources from one description of
their layouts: assets/skins/default/default.skinsrc (the main program's
forms) and assets/skins/settings/dialogs.skinsrc (About and the message
forms). Both sources are committed and compiled by the build; run this only
after changing it:  python3 assets/skins/default/make_skins.py

Every form has one variant per screen family, told apart by its Size (the
work area it is made for) and by the platform letter in "Devices":
  P   Pocket PC portrait, 240 x 268 (240 x 320 and, at scale 2, 480 x 640)
  L   Pocket PC landscape, 320 x 188 (320 x 240 and 640 x 480)
  S   Smartphone 176 x 180 (176 x 220)
  Q   Smartphone 240 x 266 (240 x 320)
Panel templates are forms too, so each family's templates carry a prefix
("P_PlayPanel") that never begins another form's name: a template is never
taken for a variant of another.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Colours of the art set (assets/pictures/README.md).
INK = '29 36 48'
MUTED = '91 102 117'
WHITE = '255 255 255'
ON_DARK = '143 160 180'
DISABLED_INK = '170 178 190'
MATCH_INK = '90 64 0'

FAMILIES = {
    # work area, Devices letter
    'P': ((240, 268), 'P'),
    'L': ((320, 188), 'P'),
    'S': ((176, 180), 'S'),
    'Q': ((240, 266), 'S'),
}


class Source:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def line(self, text=''):
        self.lines.append(('    ' * self.depth + text) if text else '')

    def open(self, text):
        self.line(text + ' {')
        self.depth += 1

    def close(self):
        self.depth -= 1
        self.line('}')

    def text(self):
        return '\n'.join(self.lines) + '\n'


def quoted(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


# --- Looks shared by many controls ------------------------------------------------

def cells(src, name, picture, w, h, count, centre=None, stacked=False, names=None):
    """Picture properties for the cells of a strip: Normal, Pressed,
    NormalFocus, Disabled in the art's order (normal, pressed, focused,
    disabled)."""
    names = names or ['Normal', 'Pressed', 'NormalFocus', 'Disabled']
    for i, look in enumerate(names[:count]):
        x0, y0 = (0, i * h) if stacked else (i * w, 0)
        rect = f'{x0} {y0} {x0 + w} {y0 + h}'
        if centre:
            cx0, cy0, cx1, cy1 = centre
            rect += f' {x0 + cx0} {y0 + cy0} {x0 + cx1} {y0 + cy1} stretch'
        src.line(f'picture {name}{look} = {picture} {rect}')


def dialog_button(src, primary):
    picture = 'btn_primary' if primary else 'btn_dialog'
    cells(src, '', picture, 64, 26, 4, centre=(8, 8, 56, 18), stacked=True)
    src.line('font Normal = title' if primary else 'font Normal = text')
    src.line(f'color Normal = {WHITE if primary else INK}')
    src.line(f'color Disabled = {WHITE if primary else DISABLED_INK}')
    src.line('string HAlignment = CENTER')
    src.line('string VAlignment = VCENTER')


def focus_ring(src):
    src.line('picture Focus = focus 0 0 20 20 8 8 12 12 stretch')


def place(src, x, y, w, h, anchor_x=None, anchor_y=None):
    src.line(f'point Position = {x} {y}')
    src.line(f'point Size = {w} {h}')
    if anchor_x:
        src.line(f'string AnchorX = {anchor_x}')
    if anchor_y:
        src.line(f'string AnchorY = {anchor_y}')


def label(src, name, x, y, w, h, font, colour, halign='LEFT', text=None, kind=None, wrap=False,
          anchor_x=None, anchor_y=None):
    src.open(f'control {name}' + (f' : {kind}' if kind else ''))
    place(src, x, y, w, h, anchor_x, anchor_y)
    src.line(f'font Normal = {font}')
    src.line(f'color Normal = {colour}')
    src.line(f'color Disabled = {DISABLED_INK}')
    src.line(f'string HAlignment = {halign}')
    src.line('string VAlignment = ' + ('TOP' if wrap else 'VCENTER'))
    if wrap:
        src.line('int Wrap = 1')
    else:
        src.line('int Ellipsis = 1')
    if text is not None:
        src.line(f'string Text = {quoted(text)}')
    src.close()


def form_head(src, name, size, devices, background, start=3):
    src.open(f'form {name}')
    src.line(f'point Size = {size[0]} {size[1]}')
    src.line(f'string Devices = {quoted(devices)}')
    src.line(f'int StartPosition = {start}')
    if background:
        src.line(f'picture Background = {background}')


def template_head(src, name, size):
    src.open(f'form {name}')
    src.line(f'point Size = {size[0]} {size[1]}')


def background_of(size):
    w, h = size
    return 'bg_landscape 0 0 320 240 stretch' if w > h else 'bg_portrait 0 0 240 320 stretch'


# --- The default skin ---------------------------------------------------------------

DEFAULT_PICTURES = [
    'bg_portrait', 'bg_landscape', 'panel_display', 'rec_big', 'btn_seek_back', 'btn_seek_forward',
    'level_back_narrow', 'level_fill_narrow', 'level_back', 'level_fill',
    'bar_track', 'bar_track_fill', 'bar_thumb', 'check', 'ind_volume', 'ind_vas',
    'spin_left', 'spin_right', 'spin_item', 'sb_up', 'sb_down', 'sb_left', 'sb_right', 'sb_space',
    'sb_thumb', 'sb_hthumb', 'icon_incoming', 'icon_outgoing', 'icon_card', 'icon_memory',
    'row_normal', 'row_selected', 'row_highlighted', 'btn_dialog', 'btn_primary', 'focus',
]

FONTS = {
    'title': '9 1 0 0 Tahoma',
    'text': '9 0 0 0 Tahoma',
    'small': '8 0 0 0 Tahoma',
    'clock': '18 1 0 0 Tahoma',
    'clock_small': '14 1 0 0 Tahoma',
}


def header(src, pictures, fonts, comment):
    for line in comment:
        src.line('// ' + line if line else '//')
    src.line('version "Voxtrel_1.01"')
    src.line('platforms ""')
    for w, h in ((240, 320), (320, 240), (176, 220)):
        src.line(f'layout {w} {h}')
    src.line()
    for p in pictures:
        src.line(f'picture {p} = {quoted(p)}')
    for f in fonts:
        src.line(f'font {f} = {quoted(FONTS[f])}')
    src.line()


def scroll_kinds(src):
    """The scroll bars of every list: 10-pixel end buttons and a thumb that
    keeps its 5-pixel ends."""
    for name, picture in (('BarUp', 'sb_up'), ('BarDown', 'sb_down'), ('BarLeft', 'sb_left'),
                          ('BarRight', 'sb_right')):
        src.open(f'kind {name}')
        cells(src, '', picture, 10, 10, 3, names=['Normal', 'Pressed', 'Disabled'])
        src.close()
    src.open('kind BarSpace')
    src.line('picture Normal = sb_space 0 0 10 8 stretch')
    src.close()
    src.open('kind BarThumb')
    src.line('picture Normal = sb_thumb 0 0 10 20 0 5 10 15 stretch')
    src.line('picture Pressed = sb_thumb 10 0 20 20 10 5 20 15 stretch')
    src.close()
    src.open('kind BarHThumb')
    src.line('picture Normal = sb_hthumb 0 0 20 10 5 0 15 10 stretch')
    src.line('picture Pressed = sb_hthumb 0 10 20 20 5 10 15 20 stretch')
    src.close()
    for name, vertical, ends, thumb in (('BarV', 1, ('BarUp', 'BarDown'), 'BarThumb'),
                                        ('BarH', 0, ('BarLeft', 'BarRight'), 'BarHThumb')):
        src.open(f'kind {name}')
        src.line(f'string KindMin = {ends[0]}')
        src.line(f'string KindMax = {ends[1]}')
        src.line('string KindSpace = BarSpace')
        src.line(f'string KindTrack = {thumb}')
        if vertical:
            src.line('int Vertical = 1')
        src.line('int MinButtonSize = 10')
        src.line('int MaxButtonSize = 10')
        src.close()
    src.line()


def grid_looks(src, item_height):
    src.line('string KindScroll = BarV')
    src.line('string KindHScroll = BarH')
    src.line('int ScrollWidth = 10')
    src.line(f'int ItemHeight = {item_height}')
    src.line('picture Normal = row_normal 0 0 16 19 stretch')
    src.line('picture ItemNormal = row_normal 0 0 16 20 0 0 16 19 stretch')
    src.line('font ItemNormal = text')
    src.line(f'color ItemNormal = {INK}')
    src.line('picture ItemSelection = row_selected 3 0 16 20 3 0 16 19 stretch')
    src.line(f'color ItemSelection = {INK}')


def files_list(src, name, box, family):
    x, y, w, h = box
    src.open(f'control {name}')
    place(src, x, y, w, h, 'BOTH_SIDE', 'BOTH_SIDE')
    if name == 'lstFiles':
        src.line('string FormTemplate = FilesList')
        grid_looks(src, 20)
        src.line('int IconWidth = 22')
        src.line('int IndentWidth = 4')
        src.line('picture IconMainMemory = icon_memory 0 0 16 16')
        src.line('picture IconStorageCard = icon_card 0 0 16 16')
        src.line('picture IconIncoming = icon_incoming 0 0 16 16')
        src.line('picture IconOutgoing = icon_outgoing 0 0 16 16')
        src.line('picture HighlightedBack = row_highlighted 0 0 16 20 0 0 16 19 stretch')
        src.line(f'color HighlightedColor = {MATCH_INK} 255')
    src.close()


def levels_template(src, name, width, level):
    """Two level bars, the volume (or voice-activation threshold) bar and
    its indicator; both indicators share one place, only one is shown."""
    bar = {144: '_narrow', 208: ''}[level]
    template_head(src, name, (width, 44))
    for control, y in (('pbLeft', 3), ('pbRight', 14)):
        src.open(f'control {control}')
        place(src, 10, y, level, 8)
        src.line(f'picture Background = level_back{bar} 0 0 {level} 8')
        src.line(f'picture Progress = level_fill{bar} 0 0 {level} 8')
        src.close()
    src.open('control pbVolume')
    place(src, 34, 27, width - 44, 14)
    track_looks(src)
    src.close()
    for control, picture in (('chkVolume', 'ind_volume'), ('chkVAS', 'ind_vas')):
        src.open(f'control {control}')
        place(src, 8, 24, 20, 20)
        src.line(f'picture Normal = {picture} 0 0 20 20')
        src.line(f'picture CheckedNormal = {picture} 20 0 40 20')
        # An indicator, never a soft-key menu item on a Smartphone.
        src.line('string Action = BUTTON_NO_MENU')
        src.close()
    src.close()
    src.line()


def track_looks(src):
    src.line('picture Background = bar_track 0 0 24 14 6 0 18 14 stretch')
    src.line('picture Progress = bar_track_fill 0 0 24 14 6 0 18 14 stretch')
    src.line('picture Track = bar_thumb 0 0 14 14')
    src.line('picture TrackDisabled = bar_thumb 14 0 28 14')
    src.line('int TrackSize = 14')


def display_template(src, name, width, small):
    """Title, format line and the clock on the dark display."""
    height = 48 if small else 58
    template_head(src, name, (width, height))
    if small:
        label(src, 'frmTitle', 8, 3, width - 16, 14, 'title', WHITE)
        label(src, 'frmInfo', 8, 17, width - 16, 12, 'small', ON_DARK)
        src.open('control btnClock')
        place(src, 6, 28, 120, 20)
        clock_looks(src, 'clock_small')
        src.close()
    else:
        label(src, 'frmTitle', 10, 5, width - 20, 17, 'title', WHITE)
        label(src, 'frmInfo', 10, 22, width - 20, 14, 'small', ON_DARK)
        src.open('control btnClock')
        place(src, 8, 34, 164, 24)
        clock_looks(src, 'clock')
        src.close()
    src.close()
    src.line()
    return height


def clock_looks(src, font):
    src.line(f'font Normal = {font}')
    src.line(f'color Normal = {WHITE}')
    src.line(f'color Pressed = {ON_DARK}')
    src.line('string HAlignment = LEFT')
    src.line('string VAlignment = VCENTER')
    src.line('point BorderMin = 2 0')


def position_template(src, name, width, height):
    top = (height - 36) // 2
    template_head(src, name, (width, height))
    src.open('control btnLeft')
    place(src, 6, top, 36, 36)
    cells(src, '', 'btn_seek_back', 36, 36, 4)
    src.close()
    src.open('control pbPosition')
    place(src, 48, top + 11, width - 96, 14)
    track_looks(src)
    src.close()
    src.open('control btnRight')
    place(src, width - 42, top, 36, 36)
    cells(src, '', 'btn_seek_forward', 36, 36, 4)
    src.close()
    src.close()
    src.line()


def boost_template(src, name, width):
    template_head(src, name, (width, 24))
    src.open('control btnLeft')
    place(src, 0, 0, 20, 24)
    cells(src, '', 'spin_left', 20, 24, 4)
    src.close()
    src.open('control btnItem')
    place(src, 22, 0, width - 44, 24)
    src.line('picture Normal = spin_item 0 0 24 24 7 7 17 17 stretch')
    src.line('font Normal = text')
    src.line(f'color Normal = {INK}')
    src.line(f'color Disabled = {DISABLED_INK}')
    src.line('string HAlignment = CENTER')
    src.line('string VAlignment = VCENTER')
    src.close()
    src.open('control btnRight')
    place(src, width - 20, 0, 20, 24)
    cells(src, '', 'spin_right', 20, 24, 4)
    src.close()
    src.close()
    src.line()


def sub_panel(src, name, template, box, focus=True):
    x, y, w, h = box
    src.open(f'control {name}')
    place(src, x, y, w, h)
    src.line(f'string FormTemplate = {template}')
    src.line('int ZOrder = 1')
    if focus:
        focus_ring(src)
    src.close()


# Stretched backgrounds are labels without text: a picture control only
# ever shrinks its picture.
def card(src, box):
    x, y, w, h = box
    src.open('control picCard : Auto.Frame')
    place(src, x, y, w, h)
    src.line('picture Normal = panel_display 0 0 24 24 8 8 16 16 stretch')
    src.line('int ZOrder = 0')
    src.close()


def main_family(src, family):
    """FormMain of one family and the templates of its panels."""
    (fw, fh), devices = FAMILIES[family]
    small = family == 'S'
    landscape = family == 'L'
    status_h = 20 if small else 22
    list_h = fh - status_h

    # Panel widths: a landscape panel sits beside the list, the others
    # span the form above it.
    panel_w = 200 if landscape else fw
    margin = 4 if small else 6
    inner_w = panel_w - 2 * margin
    level = 144 if inner_w < 228 else 208

    display_h = display_template(src, f'{family}_Display', inner_w, small)
    levels_template(src, f'{family}_Levels', inner_w, level)
    position_h = 38 if small else 40
    position_template(src, f'{family}_Position', inner_w, position_h)
    boost_w = 112 if small else (120 if landscape else 140)
    boost_template(src, f'{family}_Boost', boost_w)

    # Play panel: display, levels and position on one dark card.
    levels_y = margin + display_h
    position_y = levels_y + 44
    play_h = position_y + position_h + (2 if small else margin)
    template_head(src, f'{family}_PlayPanel', (panel_w, play_h))
    card(src, (margin, margin, inner_w, play_h - 2 * margin))
    sub_panel(src, 'panelDisplay', f'{family}_Display', (margin, margin, inner_w, display_h), focus=False)
    sub_panel(src, 'panelLevels', f'{family}_Levels', (margin, levels_y, inner_w, 44))
    sub_panel(src, 'panelPosition', f'{family}_Position', (margin, position_y, inner_w, position_h))
    src.close()
    src.line()

    # Record panel: display and levels on the card, then the boost selector
    # and the big record mark beside it.
    card_h = display_h + 44
    rec = 36 if small else (52 if landscape else 72)
    row_y = margin + card_h + 4
    record_h = row_y + rec + margin
    template_head(src, f'{family}_RecordPanel', (panel_w, record_h))
    card(src, (margin, margin, inner_w, card_h))
    sub_panel(src, 'panelDisplay', f'{family}_Display', (margin, margin, inner_w, display_h), focus=False)
    sub_panel(src, 'panelLevels', f'{family}_Levels', (margin, levels_y, inner_w, 44))
    boost_x = margin + 4
    sub_panel(src, 'panelBoost', f'{family}_Boost', (boost_x, row_y + (rec - 24) // 2, boost_w, 24))
    src.open('control picRecording : Auto.Picture')
    place(src, panel_w - margin - rec - 4, row_y, rec, rec)
    src.line('picture Picture = rec_big 0 0 72 72')
    src.close()
    src.close()
    src.line()

    name = 'FormMain' + ('' if family == 'P' else '_' + family)
    form_head(src, name, (fw, fh), devices, background_of((fw, fh)))
    src.open('control MenuMain')
    src.close()
    files_list(src, 'lstFiles', (0, 0, fw, list_h), family)
    files_list(src, 'lstFiles_bigsize', (0, 0, fw, list_h), family)
    if landscape:
        play_box = (panel_w, 0, fw - panel_w, list_h)
        record_box = play_box
    else:
        play_box = (0, play_h, fw, list_h - play_h)
        record_box = (0, record_h, fw, list_h - record_h)
    files_list(src, 'lstFiles_playsize', play_box, family)
    files_list(src, 'lstFiles_recordsize', record_box, family)
    for panel, template, h in (('panelPlay', 'PlayPanel', play_h), ('panelRecord', 'RecordPanel', record_h)):
        src.open(f'control {panel}')
        place(src, 0, 0, panel_w, h)
        src.line(f'string FormTemplate = {family}_{template}')
        src.close()
    # The status line under the list: the selection's date and size.
    src.open('control picStatusLine : Auto.Frame')
    place(src, 0, list_h, fw, 1, 'BOTH_SIDE', 'MAX_SIDE')
    src.line('picture Normal = row_normal 0 19 16 20 stretch')
    src.close()
    date_w = fw - 16 - 56
    label(src, 'frmDate', 8, list_h + 1, date_w, status_h - 1, 'small', MUTED, anchor_y='MAX_SIDE')
    label(src, 'frmSize', 8 + date_w, list_h + 1, fw - 16 - date_w, status_h - 1, 'small', MUTED, 'RIGHT',
          anchor_x='MAX_SIDE', anchor_y='MAX_SIDE')
    src.close()
    src.line()


def buttons_form(src, family):
    (fw, fh), devices = FAMILIES[family]
    name = 'FormButtons' + ('' if family == 'P' else '_' + family)
    form_head(src, name, (fw, fh), devices, background_of((fw, fh)))
    src.open('control menuMain')
    src.close()
    src.open('control lstButtons')
    place(src, 0, 0, fw, fh, 'BOTH_SIDE', 'BOTH_SIDE')
    grid_looks(src, 24)
    src.line('int IconWidth = 24')
    src.line('int IconIndent = 4')
    src.line('picture IconChecked = check 72 0 90 18')
    src.line('picture IconUnchecked = check 0 0 18 18')
    src.close()
    src.close()
    src.line()


PROPERTY_ROWS = [
    ('frmFileName', 'Label_Name'),
    ('frmFormat', 'Label_Format'),
    ('frmDuration', 'Label_Duration'),
    ('frmChannels', 'Label_Channels'),
    ('frmSampleRate', 'Label_SampleRate'),
    ('frmBitRate', 'Label_BitRate'),
    ('frmBits', 'Label_Bits'),
    ('frmSize', 'Label_Size'),
    ('frmTime', 'Label_Date'),
]


def properties_form(src, family):
    (fw, fh), devices = FAMILIES[family]
    name = 'FormProperties' + ('' if family == 'P' else '_' + family)
    smartphone = devices == 'S'
    form_head(src, name, (fw, fh), devices, background_of((fw, fh)))
    src.open('control MenuMain')
    src.close()
    landscape = family == 'L'
    row_h = 16 if landscape or family == 'S' else 22
    top = 6
    caption_w = 100 if fw >= 240 else 90
    # The name spans the form above the facts, which stand in two columns:
    # the caption, muted, and the value.
    name_w = fw - 16 - (84 if landscape else 0)
    label(src, 'frmFileName', 8, top, name_w, 18, 'title', INK, anchor_x='BOTH_SIDE')
    y = top + 22
    for i, (control, key) in enumerate(PROPERTY_ROWS[1:]):
        label(src, f'capt{control[3:]}', 8, y, caption_w - 4, row_h, 'small', MUTED, kind='Auto.Frame', text=key)
        if control == 'frmTime':
            # The date and time need the whole width.
            y += row_h
            label(src, control, 8, y, fw - 16, row_h, 'text', INK, anchor_x='BOTH_SIDE')
        else:
            label(src, control, 8 + caption_w, y, fw - 16 - caption_w, row_h, 'text', INK, anchor_x='BOTH_SIDE')
        y += row_h
    # A Smartphone answers with its left soft key, a Pocket PC with the
    # title bar's OK or the button below (BUTTON_YES: drawn, and the form's
    # OK as well).
    src.open('control btnOk')
    bw, bh = (80, 26)
    if smartphone:
        # Never drawn there: the soft key stands for it.
        place(src, 0, 0, 0, 0)
    elif landscape:
        place(src, fw - bw - 8, top - 2, bw, bh, 'MAX_SIDE')
    else:
        place(src, (fw - bw) // 2, fh - bh - 6, bw, bh, 'CENTER', 'MAX_SIDE')
    dialog_button(src, True)
    src.line('string Text = Button_Ok')
    src.line('string Action = BUTTON_YES')
    focus_ring(src)
    src.close()
    src.close()
    src.line()


def default_skin():
    src = Source()
    header(src, DEFAULT_PICTURES, ['title', 'text', 'small', 'clock', 'clock_small'], [
        'The recorder\'s main skin: the main form with its play and record panels,',
        'the hardware-button form and the properties form, for Pocket PC portrait',
        'and landscape and for both Smartphone screens.',
        'Written by make_skins.py beside it; change that, not this file.',
    ])
    scroll_kinds(src)
    src.line('// The rename field laid over a row of the list.')
    # No wider than the narrowest list: a wider template widens the form.
    template_head(src, 'FilesList', (100, 20))
    src.open('control EditInList')
    place(src, 0, 0, 100, 20)
    src.line('picture Normal = spin_item 0 0 24 24 7 7 17 17 stretch')
    src.line('font Normal = text')
    src.line(f'color Normal = {INK}')
    src.line('picture Selection = btn_primary 10 10 54 16 stretch')
    src.line(f'color Selection = {WHITE}')
    src.line('point BorderMin = 5 2')
    src.close()
    src.close()
    src.line()
    for family in FAMILIES:
        src.line(f'// --- {family}: {FAMILIES[family][0][0]} x {FAMILIES[family][0][1]} work area')
        main_family(src, family)
    src.line('// The hardware buttons: a list of keys with one check mark.')
    for family in FAMILIES:
        buttons_form(src, family)
    for family in FAMILIES:
        properties_form(src, family)
    return src.text()


# --- The dialogs skin --------------------------------------------------------------

DIALOG_PICTURES = ['bg_portrait', 'bg_landscape', 'msg_frame', 'btn_dialog', 'btn_primary', 'focus', 'logo']


def message_form(src, name, family, buttons):
    (fw, fh), devices = FAMILIES[family]
    w = min(fw - 16, 224)
    h = 132 if devices == 'P' else 100
    form_name = name + ('' if family == 'P' else '_' + family)
    src.open(f'form {form_name}')
    src.line(f'point Size = {w} {h}')
    src.line(f'string Devices = {quoted(devices)}')
    src.line('int StartPosition = 1')
    src.line('picture Background = msg_frame 0 0 40 40 14 14 26 26 stretch')
    src.open('control MenuMain')
    src.close()
    src.open('control btnCaption')
    place(src, 14, 10, w - 28, 20, 'BOTH_SIDE')
    src.line('font Normal = title')
    src.line(f'color Normal = {INK}')
    src.line('string HAlignment = LEFT')
    src.line('string VAlignment = VCENTER')
    src.close()
    # A Smartphone's answers are its soft keys: the text takes their room.
    text_h = h - 32 - (12 if devices == 'S' else 44)
    label(src, 'frmText', 14, 32, w - 28, text_h, 'text', INK, wrap=True, anchor_x='BOTH_SIDE',
          anchor_y='BOTH_SIDE')
    bw, bh = 80, 26
    gap = 10
    total = len(buttons) * bw + (len(buttons) - 1) * gap
    x = (w - total) // 2
    for button, text, action, primary in buttons:
        src.open(f'control {button} : Auto.Button')
        if devices == 'S':
            # Never drawn there: the soft keys answer.
            place(src, 0, 0, 0, 0)
        else:
            place(src, x, h - bh - 12, bw, bh, 'CENTER', 'MAX_SIDE')
        dialog_button(src, primary)
        src.line(f'string Text = {text}')
        src.line(f'string Action = {action}')
        src.line(f'int TabOrder = {1 if primary else 2}')
        focus_ring(src)
        src.close()
        x += bw + gap
    src.close()
    src.line()


def about_form(src, family):
    (fw, fh), devices = FAMILIES[family]
    name = 'FormAbout' + ('' if family == 'P' else '_' + family)
    form_head(src, name, (fw, fh), devices, background_of((fw, fh)))
    src.open('control MenuMain')
    src.close()
    landscape = family == 'L'
    small = family == 'S'
    logo = 48 if small else 64
    if landscape:
        # Logo on the left, the texts beside it.
        lx, ly = 16, 16
        tx, tw = 96, fw - 96 - 12
        ty = 14
    else:
        lx, ly = (fw - logo) // 2, 8 if small else 14
        tx, tw = 8, fw - 16
        ty = ly + logo + 6
    src.open('control frmLOGO')
    place(src, lx, ly, logo, logo)
    src.line('picture Picture = logo 0 0 64 64')
    src.line('string PictureHAlignment = CENTER')
    src.line('string PictureVAlignment = VCENTER')
    src.close()
    align = 'LEFT' if landscape else 'CENTER'
    label(src, 'frmProduct', tx, ty, tw, 20, 'title', INK, align)
    label(src, 'frmVersion', tx, ty + 20, tw, 16, 'small', MUTED, align, text='About_Version', kind='Auto.Frame')
    label(src, 'frmAboutText', tx, ty + 38, tw, 30, 'text', INK, align, text='About_Text', kind='Auto.Frame',
          wrap=True)
    y = ty + 72 if not small else ty + 70
    # The links: flat buttons in the accent colour.
    link_w = min(tw, 160)
    link_x = tx if landscape else (fw - link_w) // 2
    for button, key in (('btnLOGO', 'About_Website'), ('btnQUARN', 'About_Maker')):
        src.open(f'control {button}')
        place(src, link_x, y, link_w, 20 if small else 22)
        src.line('font Normal = text')
        src.line('color Normal = 47 124 246')
        src.line('color Pressed = 30 95 208')
        src.line('font NormalFocus = title')
        src.line('point BorderMin = 6 0')
        src.line('string HAlignment = ' + align)
        src.line('string VAlignment = VCENTER')
        src.line(f'string Text = {key}')
        focus_ring(src)
        src.close()
        y += 22 if small else 24
    # Close is the stylus's way out; the title bar's OK (the left soft key
    # of a Smartphone) is btnExit's.
    src.open('control btnClose')
    bw, bh = 80, 26
    if devices == 'S':
        # A Smartphone has no stylus: its OK soft key closes the form.
        place(src, 0, 0, 0, 0)
    elif landscape:
        place(src, fw - bw - 10, fh - bh - 8, bw, bh, 'MAX_SIDE', 'MAX_SIDE')
    else:
        place(src, (fw - bw) // 2, fh - bh - 10, bw, bh, 'CENTER', 'MAX_SIDE')
    dialog_button(src, False)
    src.line('string Text = Button_Close')
    focus_ring(src)
    src.close()
    src.open('control btnExit')
    place(src, 0, 0, 0, 0)
    src.line('string Text = Ok')
    src.line('string Action = BUTTON_OK')
    src.close()
    src.close()
    src.line()


def dialogs_skin():
    src = Source()
    header(src, DIALOG_PICTURES, ['title', 'text', 'small'], [
        'The recorder\'s dialogs: the About form and the two message forms.',
        'Written by ../default/make_skins.py; change that, not this file.',
    ])
    for family in FAMILIES:
        about_form(src, family)
    # Pocket PC portrait and landscape share one message box.
    for family in ('P', 'S', 'Q'):
        message_form(src, 'MessageOk', family, [('btnOk', 'Button_Ok', 'BUTTON_YES', True)])
        # Yes stands left, where its soft key is.
        message_form(src, 'MessageYesNo', family, [('btnYes', 'Button_Yes', 'BUTTON_YES', True),
                                                   ('btnNo', 'Button_No', 'BUTTON_CANCEL', False)])
    return src.text()


def main():
    with open(os.path.join(HERE, 'default.skinsrc'), 'w') as f:
        f.write(default_skin())
    os.makedirs(os.path.join(HERE, '..', 'settings'), exist_ok=True)
    with open(os.path.join(HERE, '..', 'settings', 'dialogs.skinsrc'), 'w') as f:
        f.write(dialogs_skin())


if __name__ == '__main__':
    main()
