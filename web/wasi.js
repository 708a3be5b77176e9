// The system interface (WASI preview 1) that the program's WebAssembly build calls, over an
// in-memory folder: only the calls the C library makes for the program, as a console run would
// see them. Standard input is a fixed byte string (the operator's answers), ending in the end of
// input; standard output and error are terminals, so the program writes each line as it goes.
// Works in the browser and in node alike: no DOM, no file system.

const ERRNO = {
  success: 0,
  acces: 2,
  badf: 8,
  exist: 20,
  inval: 28,
  isdir: 31,
  noent: 44,
  nosys: 52,
  notdir: 54,
  spipe: 70
};
const FILETYPE = {
  characterDevice: 2,
  directory: 3,
  regularFile: 4
};
const OFLAGS = {
  creat: 1,
  directory: 2,
  excl: 4,
  trunc: 8
};
const FDFLAGS_APPEND = 1;
const RIGHTS_FD_SEEK = 1n << 2n;
const RIGHTS_FD_TELL = 1n << 5n;
const ALL_RIGHTS = (1n << 30n) - 1n;
const PREOPEN = '/';

// Thrown by proc_exit to leave the program's _start at once.
class Exit {
  constructor(status) { this.status = status; }
}

// One regular file: its bytes in data[0, size), and a number of its own, as an inode.
class MemFile {
  constructor(ino, bytes = new Uint8Array(0)) {
    this.ino = ino;
    this.data = bytes.slice();
    this.size = bytes.length;
  }
  bytes() { return this.data.slice(0, this.size); }
  resize(size) {
    if (size > this.data.length) {
      const grown = new Uint8Array(Math.max(size, 2 * this.data.length, 256));
      grown.set(this.data.subarray(0, this.size));
      this.data = grown;
    } else if (size < this.size) {
      this.data.fill(0, size, this.size);
    }
    this.size = size;
  }
}

// Runs the instantiated program once. `files` maps the folder's names to their bytes
// (Uint8Array); `stdin` is the bytes of standard input. Resolves to
//   { status, stdout, stderr, transcript, files, inputEnded, trap }
// where stdout and stderr are Uint8Arrays, transcript both streams' writes in their order
// ([descriptor, bytes] pairs), files the folder after the run, inputEnded whether the
// program read up to the end of standard input, and trap the error of a run that trapped (an
// abort) instead of exiting.
export async function runWasi(
    module, {files = {}, stdin = new Uint8Array(0), args = ['loadflow']} = {}) {
  const folder = new Map();
  let nextIno = 10;
  for (const [name, bytes] of Object.entries(files))
    folder.set(name, new MemFile(nextIno++, bytes));

  const out = [];
  const err = [];
  const transcript = [];  // [1 or 2, bytes] in the order written
  let inputAt = 0;
  let inputEnded = false;
  // Descriptors: 0-2 the standard streams, 3 the folder, then open files.
  const fds = new Map([
    [0, {kind: 'stdin'}],
    [1, {kind: 'stdout', sink: out}],
    [2, {kind: 'stderr', sink: err}],
    [3, {kind: 'dir'}],
  ]);
  let memory;
  const view = () => new DataView(memory.buffer);
  const bytesAt = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);
  const text = (ptr, len) => new TextDecoder().decode(bytesAt(ptr, len));
  const encodedArgs = args.map((a) => new TextEncoder().encode(a + '\0'));

  // The iovec array at `iovs`: [buffer pointer, length] pairs.
  const iovecs = (iovs, count) => {
    const v = view();
    const list = [];
    for (let i = 0; i < count; i++)
      list.push([v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)]);
    return list;
  };
  const fileName = (ptr, len) => text(ptr, len).replace(/^(\.\/|\/)+/, '');

  const writeFilestat = (ptr, type, ino, size) => {
    const v = view();
    v.setBigUint64(ptr, 1n, true);                 // dev
    v.setBigUint64(ptr + 8, BigInt(ino), true);    // ino
    v.setUint8(ptr + 16, type);                    // filetype
    v.setBigUint64(ptr + 24, 1n, true);            // nlink
    v.setBigUint64(ptr + 32, BigInt(size), true);  // size
    v.setBigUint64(ptr + 40, 0n, true);            // atim
    v.setBigUint64(ptr + 48, 0n, true);            // mtim
    v.setBigUint64(ptr + 56, 0n, true);            // ctim
  };

  const wasi = {
    args_sizes_get(countPtr, sizePtr) {
      const v = view();
      v.setUint32(countPtr, encodedArgs.length, true);
      v.setUint32(sizePtr, encodedArgs.reduce((n, a) => n + a.length, 0), true);
      return ERRNO.success;
    },
    args_get(argvPtr, bufPtr) {
      const v = view();
      encodedArgs.forEach((a, i) => {
        v.setUint32(argvPtr + 4 * i, bufPtr, true);
        bytesAt(bufPtr, a.length).set(a);
        bufPtr += a.length;
      });
      return ERRNO.success;
    },
    environ_sizes_get(countPtr, sizePtr) {
      view().setUint32(countPtr, 0, true);
      view().setUint32(sizePtr, 0, true);
      return ERRNO.success;
    },
    environ_get() { return ERRNO.success; },
    clock_time_get(id, precision, timePtr) {
      view().setBigUint64(timePtr, BigInt(Math.round(performance.now() * 1e6)), true);
      return ERRNO.success;
    },
    random_get(ptr, len) {
      crypto.getRandomValues(bytesAt(ptr, len));
      return ERRNO.success;
    },
    sched_yield() { return ERRNO.success; },
    proc_exit(status) { throw new Exit(status); },

    fd_prestat_get(fd, ptr) {
      if (fd !== 3)
        return ERRNO.badf;
      view().setUint8(ptr, 0);  // a directory
      view().setUint32(ptr + 4, PREOPEN.length, true);
      return ERRNO.success;
    },
    fd_prestat_dir_name(fd, ptr, len) {
      if (fd !== 3)
        return ERRNO.badf;
      bytesAt(ptr, len).set(new TextEncoder().encode(PREOPEN).subarray(0, len));
      return ERRNO.success;
    },
    fd_fdstat_get(fd, ptr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      const v = view();
      const stream = entry.kind === 'stdin' || entry.kind === 'stdout' || entry.kind === 'stderr';
      const type = stream      ? FILETYPE.characterDevice :
          entry.kind === 'dir' ? FILETYPE.directory :
                                 FILETYPE.regularFile;
      // A terminal is a character device that cannot seek: isatty() says yes to the streams.
      const rights = stream ? ALL_RIGHTS & ~(RIGHTS_FD_SEEK | RIGHTS_FD_TELL) : ALL_RIGHTS;
      v.setUint8(ptr, type);
      v.setUint16(ptr + 2, entry.append ? FDFLAGS_APPEND : 0, true);
      v.setBigUint64(ptr + 8, rights, true);
      v.setBigUint64(ptr + 16, ALL_RIGHTS, true);
      return ERRNO.success;
    },
    fd_fdstat_set_flags(fd, flags) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      entry.append = (flags & FDFLAGS_APPEND) !== 0;
      return ERRNO.success;
    },
    fd_filestat_get(fd, ptr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      if (entry.kind === 'file')
        writeFilestat(ptr, FILETYPE.regularFile, entry.file.ino, entry.file.size);
      else if (entry.kind === 'dir')
        writeFilestat(ptr, FILETYPE.directory, 2, 0);
      else
        writeFilestat(ptr, FILETYPE.characterDevice, 3 + fd, 0);
      return ERRNO.success;
    },
    fd_filestat_set_size(fd, size) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      if (entry.kind !== 'file')
        return ERRNO.inval;
      entry.file.resize(Number(size));
      return ERRNO.success;
    },
    path_filestat_get(dirfd, flags, ptr, len, statPtr) {
      if (dirfd !== 3)
        return ERRNO.badf;
      const name = fileName(ptr, len);
      if (name === '' || name === '.') {
        writeFilestat(statPtr, FILETYPE.directory, 2, 0);
        return ERRNO.success;
      }
      const file = folder.get(name);
      if (!file)
        return ERRNO.noent;
      writeFilestat(statPtr, FILETYPE.regularFile, file.ino, file.size);
      return ERRNO.success;
    },
    path_open(dirfd, dirflags, ptr, len, oflags, rightsBase, rightsInheriting, fdflags, fdPtr) {
      if (dirfd !== 3)
        return ERRNO.badf;
      const name = fileName(ptr, len);
      if (name === '' || name === '.')
        return oflags & OFLAGS.creat ? ERRNO.isdir : ERRNO.isdir;
      if (name.includes('/'))
        return ERRNO.noent;  // a flat folder
      let file = folder.get(name);
      if (oflags & OFLAGS.directory)
        return file ? ERRNO.notdir : ERRNO.noent;
      if (file && oflags & OFLAGS.creat && oflags & OFLAGS.excl)
        return ERRNO.exist;
      if (!file) {
        if (!(oflags & OFLAGS.creat))
          return ERRNO.noent;
        file = new MemFile(nextIno++);
        folder.set(name, file);
      }
      if (oflags & OFLAGS.trunc)
        file.resize(0);
      let fd = 4;
      while (fds.has(fd))
        fd++;
      fds.set(fd, {kind: 'file', file, position: 0, append: (fdflags & FDFLAGS_APPEND) !== 0});
      view().setUint32(fdPtr, fd, true);
      return ERRNO.success;
    },
    fd_close(fd) {
      if (!fds.has(fd))
        return ERRNO.badf;
      fds.delete(fd);
      return ERRNO.success;
    },
    fd_renumber(from, to) {
      const entry = fds.get(from);
      if (!entry || !fds.has(to))
        return ERRNO.badf;
      fds.set(to, entry);
      fds.delete(from);
      return ERRNO.success;
    },
    fd_seek(fd, offset, whence, resultPtr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      if (entry.kind !== 'file')
        return ERRNO.spipe;
      const base = whence === 0 ? 0 :
          whence === 1          ? entry.position :
          whence === 2          ? entry.file.size :
                                  NaN;
      const target = base + Number(offset);
      if (!(target >= 0))
        return ERRNO.inval;
      entry.position = target;
      view().setBigUint64(resultPtr, BigInt(target), true);
      return ERRNO.success;
    },
    fd_tell(fd, resultPtr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      if (entry.kind !== 'file')
        return ERRNO.spipe;
      view().setBigUint64(resultPtr, BigInt(entry.position), true);
      return ERRNO.success;
    },
    fd_read(fd, iovs, count, nreadPtr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      let done = 0;
      for (const [ptr, len] of iovecs(iovs, count)) {
        let chunk;
        if (entry.kind === 'stdin') {
          chunk = stdin.subarray(inputAt, inputAt + len);
          inputAt += chunk.length;
        } else if (entry.kind === 'file') {
          chunk = entry.file.data.subarray(
              entry.position, Math.min(entry.position + len, entry.file.size));
          entry.position += chunk.length;
        } else {
          return entry.kind === 'dir' ? ERRNO.isdir : ERRNO.badf;
        }
        bytesAt(ptr, chunk.length).set(chunk);
        done += chunk.length;
        if (chunk.length < len)
          break;
      }
      if (entry.kind === 'stdin' && done === 0)
        inputEnded = true;
      view().setUint32(nreadPtr, done, true);
      return ERRNO.success;
    },
    fd_write(fd, iovs, count, nwrittenPtr) {
      const entry = fds.get(fd);
      if (!entry)
        return ERRNO.badf;
      let done = 0;
      for (const [ptr, len] of iovecs(iovs, count)) {
        const chunk = bytesAt(ptr, len);
        if (entry.kind === 'stdout' || entry.kind === 'stderr') {
          const copy = chunk.slice();
          entry.sink.push(copy);
          transcript.push([fd, copy]);
        } else if (entry.kind === 'file') {
          if (entry.append)
            entry.position = entry.file.size;
          const end = entry.position + len;
          if (end > entry.file.size)
            entry.file.resize(end);
          entry.file.data.set(chunk, entry.position);
          entry.position = end;
        } else {
          return ERRNO.badf;
        }
        done += len;
      }
      view().setUint32(nwrittenPtr, done, true);
      return ERRNO.success;
    },
  };

  // Any other call of the interface is refused, not missing: the module still instantiates.
  const imports = new Proxy(wasi, {
    get: (target, name) => (name in target ? target[name] : () => ERRNO.nosys),
  });
  const instance = await WebAssembly.instantiate(module, {wasi_snapshot_preview1: imports});
  memory = instance.exports.memory;
  let status = 0;
  let trap = null;
  try {
    instance.exports._start();
  } catch (e) {
    if (e instanceof Exit)
      status = e.status;
    else
      trap = e;
  }
  const join = (chunks) => {
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return all;
  };
  const after = {};
  for (const [name, file] of folder)
    after[name] = file.bytes();
  return {status, stdout: join(out), stderr: join(err), transcript, files: after, inputEnded, trap};
}
