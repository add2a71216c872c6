-- Quenlor business database: rows delivered with every new database.
-- Engine-neutral, run after the business script on SQLite or PostgreSQL.

-- The dispatch station that stands for every station.
INSERT INTO x_bzfsb (bzfs) VALUES ('所有');

-- Payment methods offered by the receipt dialog.
INSERT INTO dd_fzb (bz, nr) VALUES ('付款方式', '现金');
INSERT INTO dd_fzb (bz, nr) VALUES ('付款方式', '打卡');
INSERT INTO dd_fzb (bz, nr) VALUES ('付款方式', '微信');
INSERT INTO dd_fzb (bz, nr) VALUES ('付款方式', '支付宝');

-- Goods units.
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '件');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '箱');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '包');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '袋');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '吨');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '公斤');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '台');
INSERT INTO dd_fzb (bz, nr) VALUES ('商品单位', '套');
