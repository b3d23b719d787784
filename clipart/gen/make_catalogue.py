#!/usr/bin/env python3
"""Builds the clip art catalogue data/clipart/qcan8.dbf and qcan8.dbt from pictures.tsv.

Each picture of the list (a public-domain SVG of Debian's openclipart-svg collection, with
its English and Tamil names) is converted to a Windows metafile by LibreOffice (one
headless run for the whole list), drawn back through libwmf's wmf2svg and compared with
its SVG by wmf_compare; pictures that do not survive, or whose metafile is too large,
are left out and listed. qcan8gen then writes the table and memo file.

Run by hand after building qcan8gen and wmf_compare:
  apt-get install openclipart-svg libreoffice-draw-nogui libwmf-bin qt6-svg-dev
  clipart/gen/make_catalogue.py --build build/release
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CLIPART = '/usr/share/openclipart/svg'
MAX_METAFILE = 96 * 1024  # bytes; larger pictures would make the catalogue too big
MAX_CATALOGUE = 10 * 1024 * 1024


def strip_comments(wmf):
    """The metafile without its comment records (escapes of kind MFCOMMENT): LibreOffice
    puts a second, enhanced copy of the picture there, more than half the bytes, which
    no reader here draws. None when the records do not walk to the end record."""
    start = 22 if wmf[:4] == b'\xd7\xcd\xc6\x9a' else 0
    if len(wmf) < start + 18:
        return None
    header = bytearray(wmf[start:start + 18])
    kept = [bytes(wmf[:start])]
    at = start + 18
    largest = 0
    while at + 6 <= len(wmf):
        words, function = struct.unpack_from('<IH', wmf, at)
        if words < 3 or at + 2 * words > len(wmf):
            return None
        record = wmf[at:at + 2 * words]
        at += 2 * words
        if function == 0x0626 and words >= 4 and struct.unpack_from('<H', record, 6)[0] == 0x000F:
            continue
        kept.append(record)
        largest = max(largest, words)
        if function == 0:
            body = b''.join(kept[1:])
            struct.pack_into('<I', header, 6, (18 + len(body)) // 2)
            struct.pack_into('<I', header, 12, largest)
            return kept[0] + bytes(header) + body
    return None


def convert(svgs, work):
    """Converts the SVG files to metafiles, as few LibreOffice runs as it takes. A run that
    stops early (LibreOffice sometimes crashes on a picture) is resumed after the last
    converted file; a picture that stops two runs in a row is given up."""
    profile = 'file://' + os.path.join(work, 'profile')
    pending = svgs
    while pending:
        try:
            subprocess.run(['soffice', f'-env:UserInstallation={profile}', '--headless', '--convert-to', 'wmf',
                            '--outdir', os.path.join(work, 'wmf')] + [os.path.join(work, 'svg', s) for s in pending],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60 + 5 * len(pending))
        except subprocess.TimeoutExpired:
            pass
        left = [s for s in pending if not os.path.exists(os.path.join(work, 'wmf', s[:-4] + '.wmf'))]
        if left and left[0] == pending[0]:
            left = left[1:]
        pending = left


def read_list(path):
    pictures = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if len(parts) != 3:
                sys.exit(f'{path}:{number}: expected source, English name and Tamil name')
            pictures.append(parts)
    return pictures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', required=True, help='build tree with qcan8gen and wmf_compare')
    parser.add_argument('--work', help='folder for the converted files (kept); default: temporary')
    parser.add_argument('--output', default=os.path.join(SOURCE, 'data', 'clipart'))
    args = parser.parse_args()

    pictures = read_list(os.path.join(HERE, 'pictures.tsv'))
    work = args.work or tempfile.mkdtemp(prefix='tavel-clipart-')
    for sub in ('svg', 'wmf', 'back'):
        os.makedirs(os.path.join(work, sub), exist_ok=True)

    # Numbered copies: the collection repeats base names across its folders.
    for i, (source, _, _) in enumerate(pictures):
        shutil.copyfile(os.path.join(CLIPART, source), os.path.join(work, 'svg', f'{i:04}.svg'))
    convert(sorted(os.listdir(os.path.join(work, 'svg'))), work)

    pairs = []
    dropped = []
    for i, (source, english, _) in enumerate(pictures):
        wmf = os.path.join(work, 'wmf', f'{i:04}.wmf')
        back = os.path.join(work, 'back', f'{i:04}.svg')
        if not os.path.exists(wmf):
            dropped.append((source, 'not converted'))
            continue
        with open(wmf, 'rb') as f:
            stripped = strip_comments(f.read())
        if stripped is None:
            dropped.append((source, 'damaged metafile'))
            continue
        with open(wmf, 'wb') as f:
            f.write(stripped)
        if os.path.getsize(wmf) > MAX_METAFILE:
            dropped.append((source, f'metafile of {os.path.getsize(wmf)} bytes'))
            continue
        drawn = subprocess.run(['wmf2svg', '-o', back, wmf], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60)
        if drawn.returncode != 0 or not os.path.exists(back):
            dropped.append((source, 'libwmf cannot draw it'))
            continue
        pairs.append((i, os.path.join(work, 'svg', f'{i:04}.svg'), back))

    compare = os.path.join(args.build, 'clipart', 'wmf_compare')
    result = subprocess.run([compare], input=''.join(f'{a}\t{b}\n' for _, a, b in pairs),
                            capture_output=True, text=True)
    verdicts = {}
    for line in result.stdout.splitlines():
        verdict, coverage, difference, source_svg = line.split('\t')
        verdicts[source_svg] = (verdict, coverage, difference)
    rows = []
    seen = set()
    for i, svg, _ in pairs:
        source, english, tamil = pictures[i]
        verdict, coverage, difference = verdicts.get(svg, ('bad', '0', '1'))
        if verdict != 'ok':
            dropped.append((source, f'drawn back unlike its SVG (coverage {coverage}, difference {difference})'))
            continue
        if english in seen:
            sys.exit(f'{english}: named twice in pictures.tsv')
        seen.add(english)
        rows.append(f'{english}\t{tamil}\t{source}\t{os.path.join(work, "wmf", f"{i:04}.wmf")}\n')

    rows.sort(key=str.casefold)  # the English name leads each row
    listing = os.path.join(work, 'catalogue.tsv')
    with open(listing, 'w', encoding='utf-8') as f:
        f.writelines(rows)
    subprocess.run([os.path.join(args.build, 'clipart', 'qcan8gen'), listing,
                    os.path.join(SOURCE, 'data', 'matrices'), args.output], check=True)

    for source, reason in dropped:
        print(f'left out: {source}: {reason}')
    size = sum(os.path.getsize(os.path.join(args.output, n)) for n in ('qcan8.dbf', 'qcan8.dbt'))
    print(f'{len(rows)} of {len(pictures)} pictures, catalogue {size} bytes')
    if size > MAX_CATALOGUE:
        sys.exit('the catalogue is larger than 10 MB: choose smaller pictures')
    if not args.work:
        shutil.rmtree(work)


if __name__ == '__main__':
    main()
