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

-- The initial operator: code admin, password 1. The setup stores the password's hash with a
-- salt of its own for every database; an empty pd matches no password. Change the password
-- after the first login.
INSERT INTO userk (dm, loginuser, pd, grant1, userid, yfjejx, ckmc) VALUES ('admin', '管理员', '', '', '01', 1, '所有');

-- The grant catalogue: the main menu's top-level items and the commands below them, by the
-- component names that the grants store.
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_jcsjgl', '基础数据管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_rccl', '日常业务管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('N11', '查询管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_sjtj', '数据统计管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_czygl', '操作员管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_xtwh', '系统维护');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N34', '到达站和发站和中转站设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N30', '司机/车辆信息设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N31', '收发货单位设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N6', '货物名称设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N33', '所在发货站点名称设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N7', '结算方式设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N2', '交接方式设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N12', '车型设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 's_qtsz', '报表抬头名称设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N5', '员工设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_rccl', 'N38', '物流单管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_rccl', 'N8', '装车发货管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_rccl', 'N3', '回单登记');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_rccl', 'N16', '货物状态查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N11', 'N13', '运输应收款管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N11', 'n118', '运费收款明细查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N11', 'N15', '运费欠款统计');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N11', 'N20', '车辆支出统计');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N11', 'N17', '物流单明细查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 's_sjtj', '运输单查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 'N53', '按车牌号工资查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 'N555', '利润查询统计');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 's_xhmxcx', '外调回车明细查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 'N50', '车辆维修查询(按车牌号和维修厂)');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 'N51', '车辆维修查询(按供应商查询)');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_czygl', 's_xzczy', '编辑操作员');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_czygl', 's_czysqgl', '操作员授权管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_xtwh', 's_csh', '系统初始化');

-- The initial operator may use the whole catalogue.
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'm_jcsjgl', '基础数据管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'm_rccl', '日常业务管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N11', '查询管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'm_sjtj', '数据统计管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'm_czygl', '操作员管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'm_xtwh', '系统维护');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N34', '到达站和发站和中转站设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N30', '司机/车辆信息设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N31', '收发货单位设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N6', '货物名称设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N33', '所在发货站点名称设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N7', '结算方式设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N2', '交接方式设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N12', '车型设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_qtsz', '报表抬头名称设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N5', '员工设置');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N38', '物流单管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N8', '装车发货管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N3', '回单登记');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N16', '货物状态查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N13', '运输应收款管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'n118', '运费收款明细查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N15', '运费欠款统计');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N20', '车辆支出统计');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N17', '物流单明细查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_sjtj', '运输单查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N53', '按车牌号工资查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N555', '利润查询统计');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_xhmxcx', '外调回车明细查询');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N50', '车辆维修查询(按车牌号和维修厂)');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 'N51', '车辆维修查询(按供应商查询)');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_xzczy', '编辑操作员');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_czysqgl', '操作员授权管理');
INSERT INTO yhqxb (loginuser, funcename, funccname) VALUES ('admin', 's_csh', '系统初始化');
