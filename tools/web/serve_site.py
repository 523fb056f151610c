#!/usr/bin/env python3
"""Serves the page's site folder as python3 -m http.server does, and sends NAME.gz in place of
NAME, with Content-Encoding: gzip, to a browser that takes gzip, where the build made that copy
(as nginx's gzip_static does). ./run --web and the benchmarks serve the page with it.

    python3 tools/web/serve_site.py [--bind ADDRESS] [--directory FOLDER] [PORT]
"""
import argparse
import email.utils
import functools
import http.server
import os


def takes_gzip(accept_encoding):
    """Whether an Accept-Encoding header takes gzip (a q of 0 refuses it)."""
    for part in accept_encoding.split(','):
        name, _, params = part.strip().partition(';')
        if name.strip().lower() not in ('gzip', '*'):
            continue
        quality = params.strip().lower().replace(' ', '')
        return quality not in ('q=0', 'q=0.0', 'q=0.00', 'q=0.000')
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split('?', 1)[0].split('#', 1)[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        copy = path + '.gz'
        # A copy older than its file is of an earlier build: the file goes as it is.
        if (not takes_gzip(self.headers.get('Accept-Encoding', '')) or not os.path.isfile(path)
                or not os.path.isfile(copy) or os.path.getmtime(copy) < os.path.getmtime(path)):
            return super().send_head()
        try:
            file = open(copy, 'rb')
        except OSError:
            return super().send_head()
        try:
            modified = max(os.path.getmtime(path), os.fstat(file.fileno()).st_mtime)
            since = self.headers.get('If-Modified-Since')
            if since and not self.headers.get('If-None-Match'):
                try:
                    if int(modified) <= email.utils.parsedate_to_datetime(since).timestamp():
                        self.send_response(http.HTTPStatus.NOT_MODIFIED)
                        self.send_header('Vary', 'Accept-Encoding')
                        self.end_headers()
                        file.close()
                        return None
                except (TypeError, ValueError, IndexError, OverflowError):
                    pass
            self.send_response(http.HTTPStatus.OK)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', str(os.fstat(file.fileno()).st_size))
            self.send_header('Last-Modified', self.date_time_string(modified))
            self.end_headers()
            return file
        except Exception:
            file.close()
            raise


def main():
    parser = argparse.ArgumentParser(description='Serves the page, sending the gzipped copies where a browser takes them.')
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--directory', default=os.getcwd())
    parser.add_argument('port', nargs='?', type=int, default=8000)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.directory)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        host, port = server.socket.getsockname()[:2]
        print(f'Serving HTTP on {host} port {port} (http://{host}:{port}/) ...', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
