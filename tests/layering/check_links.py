#!/usr/bin/env python3
"""Links each layer's objects into a throwaway program with only the objects of the layers it
may call and the system libraries, so that every symbol a layer takes from elsewhere is left
undefined, and names each: the file that uses it, the file that defines it. (The layers
allowed below a layer are closed under their own allowances, so what they leave undefined is
theirs to answer for.) Programs need no position-independent code, so the game's objects are
the ones checked. An include names a layer as well as a call does: a source or header of a
layer that includes a header of a folder it may not call is named too, used or not.

Usage: check_links.py CONFIG WORK_DIR [--report-only]
CONFIG holds tab-separated lines, lists separated by ';':
  cxx    COMPILER
  flags  LINK_FLAGS            (every link: the sanitizers...)
  libs   SYSTEM_LIBRARIES
  srcdir SOURCE_DIR            (optional: the folder of the layer folders, whose includes are read)
  layer  NAME  MAY_CALL  OBJECT_FILES
Exit status: 0 when no layer calls upward, 1 when one does (77 with --report-only, which
CTest counts as skipped), 2 when the check itself cannot run.
"""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

UNDEFINED = re.compile(r"undefined reference to `([^']+)'")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([A-Za-z0-9_]+)/([^>"]+)[>"]')


def split_list(text):
    return [item for item in text.split(';') if item]


def read_config(path):
    cfg = {'cxx': None, 'flags': [], 'libs': [], 'layers': [], 'srcdir': None}
    with open(path) as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'cxx':
                cfg['cxx'] = fields[1]
            elif fields[0] in ('flags', 'libs'):
                cfg[fields[0]] = split_list(fields[1]) if len(fields) > 1 else []
            elif fields[0] == 'srcdir':
                cfg['srcdir'] = fields[1]
            elif fields[0] == 'layer':
                cfg['layers'].append((fields[1], split_list(fields[2]), split_list(fields[3])))
    return cfg


def short_name(obj):
    # .../sim/game.cpp.o -> sim/game.cpp
    folder, name = obj.split('/')[-2:]
    return folder + '/' + (name[:-2] if name.endswith('.o') else name)


def symbols(objects):
    """{object: (defined, undefined)} raw symbol names of the object files."""
    out = subprocess.run(['nm', '-A', '-P'] + objects, capture_output=True, text=True,
                         check=True).stdout
    table = {o: (set(), set()) for o in objects}
    for line in out.splitlines():
        obj, _, rest = line.rpartition(': ')
        parts = rest.split()
        if obj not in table or len(parts) < 2:
            continue
        defined, undefined = table[obj]
        if parts[1] in 'Uwv':  # weak undefined ones need no definition
            if parts[1] == 'U':
                undefined.add(parts[0])
        else:
            defined.add(parts[0])
    return table


def demangle(names):
    names = list(names)
    if not names:
        return {}
    out = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


def upward_includes(cfg):
    """(layer, including file, included header) for every include of a folder the layer may
    not call: the sources of its objects and every header of its folder are read."""
    srcdir = cfg['srcdir']
    if not srcdir:
        return []
    known = {n for n, _, _ in cfg['layers']}
    found = []
    for name, calls, objs in cfg['layers']:
        files = {short_name(o) for o in objs}
        folder = os.path.join(srcdir, name)
        if os.path.isdir(folder):
            files |= {name + '/' + f for f in os.listdir(folder) if f.endswith('.h')}
        for rel in sorted(files):
            path = os.path.join(srcdir, rel)
            if not os.path.exists(path):
                continue
            with open(path, errors='replace') as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m and m.group(1) in known and m.group(1) != name and m.group(1) not in calls:
                        found.append((name, rel, m.group(1) + '/' + m.group(2)))
    return found


def link(cfg, out, objects, extra):
    cmd = [cfg['cxx'], '-o', out] + cfg['flags'] + objects + extra
    return subprocess.run(cmd, capture_output=True, text=True)


def stub_main(cfg, work):
    """An object holding only main(), so that a layer links as a program."""
    src = os.path.join(work, 'stub_main.cpp')
    obj = os.path.join(work, 'stub_main.o')
    with open(src, 'w') as f:
        f.write('int main() { return 0; }\n')
    r = subprocess.run([cfg['cxx'], '-c', src, '-o', obj], capture_output=True, text=True)
    return obj if r.returncode == 0 else None


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cfg = read_config(sys.argv[1])
    work = sys.argv[2]
    report_only = '--report-only' in sys.argv[3:]
    os.makedirs(work, exist_ok=True)

    missing = [o for _, _, objs in cfg['layers'] for o in objs if not os.path.exists(o)]
    if missing:
        print('object files missing (build the tree first):', *missing, sep='\n  ')
        return 2

    known = {n for n, _, _ in cfg['layers']}
    for name, calls, _ in cfg['layers']:
        unknown = [c for c in calls if c not in known]
        if unknown:
            print(f'layer {name} may call unknown layers: {", ".join(unknown)}')
            return 2

    stub = stub_main(cfg, work)
    if not stub:
        print('cannot compile the stub main')
        return 2
    objects_of = {n: objs for n, _, objs in cfg['layers']}
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=4)

    defined_in = {}  # symbol -> file that defines it
    used_by = collections.defaultdict(set)  # symbol -> files that use it
    table = symbols([o for _, _, objs in cfg['layers'] for o in objs])
    for o, (defined, undefined) in table.items():
        for s in defined:
            defined_in.setdefault(s, short_name(o))
        for s in undefined:
            used_by[s].add(short_name(o))

    def check(layer):
        name, calls, objs = layer
        below = [o for c in calls for o in objects_of[c]]
        return link(cfg, os.path.join(work, 'check_' + name), [stub] + objs + below,
                    ['-Wl,--no-demangle'] + cfg['libs'])

    upward = []  # (layer, using file, defining file, symbol)
    for (name, calls, objs), r in zip(cfg['layers'], list(pool.map(check, cfg['layers']))):
        if r.returncode == 0:
            continue
        syms = set(UNDEFINED.findall(r.stdout + r.stderr))
        if not syms:
            print(f'layer {name}: the link failed for another reason:\n{r.stdout}{r.stderr}')
            return 2
        for s in syms:
            users = sorted(u for u in used_by.get(s, ()) if u.split('/')[0] == name)
            if not users and any(u.split('/')[0] in calls for u in used_by.get(s, ())):
                continue  # a layer below takes it: reported in that layer's own check
            for u in users or [name + '/?']:
                upward.append((name, u, defined_in.get(s, '(no layer)'), s))

    includes = upward_includes(cfg)
    allowed = {n: c for n, c, _ in cfg['layers']}
    if not upward and not includes:
        read = ' and include' if cfg['srcdir'] else ''
        print(f'{len(cfg["layers"])} layers link against{read} only the layers they may call')
        return 0

    pretty = demangle({s for *_, s in upward})
    by_layer = collections.OrderedDict((n, collections.defaultdict(set)) for n, _, _ in cfg['layers'])
    for layer, user, definer, s in upward:
        by_layer[layer][(user, definer)].add(pretty[s])
    for layer, user, header in includes:
        by_layer[layer][(user, header)].add('#include')
    pairs = collections.Counter()
    for layer, files in by_layer.items():
        if not files:
            continue
        may = ', '.join(allowed[layer]) or 'nothing'
        print(f'layer {layer} calls outside what it may call ({may}):')
        for (user, definer), syms in sorted(files.items()):
            print(f'  {user} -> {definer} : {", ".join(sorted(syms))}')
            pairs[(layer, definer.split('/')[0])] += 1
    bad = [n for n, files in by_layer.items() if files]
    print(f'{len(bad)} of {len(cfg["layers"])} layers call or include upward: {", ".join(bad)}')
    print('file pairs by layer pair: ' +
          ', '.join(f'{a} -> {b}: {n}' for (a, b), n in pairs.most_common()))
    if report_only:
        print('(reported only: VORLAKEN_LAYER_CHECK is OFF)')
        return 77
    return 1


if __name__ == '__main__':
    sys.exit(main())
